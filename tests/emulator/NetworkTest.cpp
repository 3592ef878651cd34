// The register's network tables: DHCP, reachability over the virtual network, sending to the ОФД.

#include "support/EmulatorTest.h"

namespace {

class TNetwork : public TEmulatorTest
{
protected:
    std::unique_ptr<TOrmel> D;

    void SetUp() override
    {
        TEmulatorTest::SetUp();
        D = SerialDriver();
    }
    void TearDown() override
    {
        D.reset();
        TEmulatorTest::TearDown();
    }
    static int Answer(const QString &AAddress, int APort)
    {
        auto T = TcpDriver(AAddress, APort);
        T->SetTCPConnectionTimeout(10);
        return T->GetECRStatus();
    }
    void SetStatic(int A, int B, int C, int Dd, int APort)
    {
        ASSERT_EQ(WriteInt(*D, 16, 1, 1), 0);
        const int Octets[] = {A, B, C, Dd};
        for (int I = 0; I < 4; ++I)
            ASSERT_EQ(WriteInt(*D, 16, 3 + I, Octets[I]), 0);
        ASSERT_EQ(WriteInt(*D, 21, 4, APort), 0);
    }
    // The network settings written take effect when the register has restarted.
    static void Restart() { VirtualBench().RestartRegister(Kkt1, true); }
};

TEST_F(TNetwork, DHCPStateReachesTenAfterTheDelay)
{
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.Network.DhcpDelay = 100000; });
    ASSERT_EQ(WriteInt(*D, 16, 1, 1), 0);
    Restart();
    EXPECT_EQ(ReadInt(*D, 16, 2), 0); // static: no DHCP
    ASSERT_EQ(WriteInt(*D, 16, 1, 0), 0);
    EXPECT_EQ(ReadInt(*D, 16, 2), 0); // until the restart
    Restart();
    EXPECT_EQ(ReadInt(*D, 16, 2), 1);
    EXPECT_EQ(Answer(QStringLiteral("192.168.1.10"), 7779), VirtualResult::NoLink);
    VirtualBench().AdvanceTime(100000);
    EXPECT_EQ(ReadInt(*D, 16, 2), 10);
    EXPECT_EQ(ReadInt(*D, 16, 3), 192);
    EXPECT_EQ(ReadInt(*D, 16, 4), 168);
    EXPECT_EQ(ReadInt(*D, 16, 5), 1);
    EXPECT_EQ(ReadInt(*D, 16, 6), 10);
    EXPECT_EQ(Answer(QStringLiteral("192.168.1.10"), 7779), 0);

    // With the default delay, in scaled real time.
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.Network.DhcpDelay = 3000; });
    ASSERT_EQ(WriteInt(*D, 16, 1, 1), 0);
    Restart();
    ASSERT_EQ(WriteInt(*D, 16, 1, 0), 0);
    Restart();
    EXPECT_TRUE(WaitFor([&] { return ReadInt(*D, 16, 2) == 10; }));

    // Without a network cable no address ever comes.
    VirtualBench().EditRegister(Kkt1, [](TVirtualRegister &R) { R.Network.Connected = false; });
    ASSERT_EQ(WriteInt(*D, 16, 1, 0), 0);
    Restart();
    VirtualBench().AdvanceTime(1000000);
    EXPECT_EQ(ReadInt(*D, 16, 2), 1);
    EXPECT_EQ(Answer(QStringLiteral("192.168.1.10"), 7779), VirtualResult::NoLink);
}

TEST_F(TNetwork, ReachableAtTheAddressItsTablesGive)
{
    SetStatic(10, 0, 0, 15, 7780);
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.15"), 7780), VirtualResult::NoLink); // not restarted
    Restart();
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.15"), 7780), 0);
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.15"), 7779), VirtualResult::NoLink);
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.16"), 7780), VirtualResult::NoLink);

    // RNDIS uses the static address even when table 16 asks for DHCP.
    ASSERT_EQ(WriteInt(*D, 16, 1, 0), 0);
    ASSERT_EQ(WriteInt(*D, 21, 9, 1), 0);
    Restart();
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.15"), 7780), 0);

    // WiFi with a static address of table 22.
    ASSERT_EQ(WriteInt(*D, 21, 9, 0), 0);
    ASSERT_EQ(WriteInt(*D, 21, 6, 1), 0);
    ASSERT_EQ(WriteStr(*D, 21, 7, QStringLiteral("Касса-сеть")), 0);
    ASSERT_EQ(WriteInt(*D, 22, 1, 1), 0);
    ASSERT_EQ(WriteStr(*D, 22, 2, QStringLiteral("192.168.5.5")), 0);
    Restart();
    EXPECT_EQ(Answer(QStringLiteral("192.168.5.5"), 7780), 0);
    EXPECT_EQ(Answer(QStringLiteral("10.0.0.15"), 7780), VirtualResult::NoLink);

    // The management address answers whatever the tables say.
    EXPECT_EQ(Answer(QStringLiteral("127.0.0.1"), 7778), 0);
    EXPECT_EQ(Answer(QStringLiteral("localhost"), 7778), 0);
}

TEST_F(TNetwork, DocumentsGoToTheOFDOnceTheLinkIsSetUp)
{
    VirtualBench().SetUnsent(Kkt1, 2);
    ASSERT_EQ(WriteStr(*D, 15, 1, QStringLiteral("ofd.example.test")), 0);
    SetStatic(10, 0, 0, 15, 7779);
    Restart();
    VirtualBench().AdvanceTime(120000);
    // The ОФД is offline in tests unless a test brings it up.
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Unsent, 2);
    VirtualBench().SetOfdOnline(true);
    // The register's link to the ОФД is not set up yet (table 21 field 3).
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Unsent, 2);
    ASSERT_EQ(WriteInt(*D, 21, 3, 1), 0);
    Restart();
    EXPECT_EQ(VirtualBench().FiscalStorage(Kkt1).Unsent, 2);
    VirtualBench().AdvanceTime(60000);
    ASSERT_EQ(D->FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(D->MessageCount(), 0);
}

} // namespace
