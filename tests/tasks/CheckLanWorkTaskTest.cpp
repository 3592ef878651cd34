// The LAN check against the virtual register: the register's address from its tables (after
// the DHCP wait) or from the controller, then a TCP connection; the worker reads and connects
// through driver objects of its own, never through the shared one.
#include "tasks/CheckLanWorkTask.h"
#include "controller/untController.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "support/BenchData.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

const QString Kkt = QStringLiteral("kkt1");

class CheckLanWorkTaskTest : public testing::Test
{
protected:
    TCheckLANWorkTask Task;
    int Completions = 0;

    void SetUp() override
    {
        ResetVirtualRegisterForTest();
        ResetController();
        CreateAdminDriver();
        SetSerialConnection(*Driver, 3, 115200);
        Task.SetOnCompleted([this](QObject *) { ++Completions; });
    }

    // The register with a static address (or DHCP, chosen now) and the port its tables give.
    static void SetNetwork(bool ADhcp, const QList<int> &AOctets, int APort)
    {
        VirtualBench().SetTableValue(Kkt, 16, 1, 1, 1);
        if (ADhcp)
            VirtualBench().SetTableValue(Kkt, 16, 1, 1, 0);
        for (int I = 0; I < 4; ++I)
            VirtualBench().SetTableValue(Kkt, 16, 1, 3 + I, AOctets[I]);
        VirtualBench().SetTableValue(Kkt, 21, 1, 4, APort);
    }

    static void SetDhcpDelay(qint64 ADelay)
    {
        VirtualBench().EditRegister(Kkt, [&](TVirtualRegister &R) { R.Network.DhcpDelay = ADelay; });
    }

    void RunToEnd()
    {
        const int Before = Completions;
        Task.Execute();
        ASSERT_TRUE(WaitFor([&] { return Completions > Before; }, 20000));
    }

    // What the shared driver asked the register's table 16 field AField, and how often.
    static int Reads(int ATable, int AField)
    {
        const QString Text = QStringLiteral("ReadTable T=%1 R=1 F=%2").arg(ATable).arg(AField);
        return int(VirtualBench().Log().count(Text));
    }

    // The calls of the network test's driver object: every object but the shared one and the
    // task's table reader.
    static QStringList TestDriverCalls()
    {
        const int Shared = dynamic_cast<TVirtualOrmel &>(*Driver).Id();
        const int Reader = ReaderId();
        QStringList Result;
        for (const TVirtualLogEntry &Entry : VirtualBench().LogEntries())
            if (Entry.DriverId != Shared && Entry.DriverId != Reader)
                Result.append(Entry.Method + QLatin1Char(' ') + Entry.Connection);
        return Result;
    }

    // The object that read the register's tables (0 when none did), and its calls.
    static int ReaderId()
    {
        for (const TVirtualLogEntry &Entry : VirtualBench().LogEntries())
            if (Entry.Method == QStringLiteral("ReadTable"))
                return Entry.DriverId;
        return 0;
    }
    static QStringList ReaderCalls() { return VirtualBench().LogOfDriver(ReaderId()); }

    static QStringList SharedDriverCalls()
    {
        return VirtualBench().LogOfDriver(dynamic_cast<TVirtualOrmel &>(*Driver).Id());
    }

    static QString SuccessText(const QString &AAddress)
    {
        return QStringLiteral("Связь успешно установлена: ") + AAddress + QStringLiteral("\r\nНажмите \"Далее\"");
    }
};

} // namespace

TEST_F(CheckLanWorkTaskTest, AStaticAddressIsCheckedWithoutADhcpWait)
{
    SetNetwork(false, {192, 168, 0, 5}, 7779);
    RunToEnd();
    EXPECT_TRUE(Task.State().Succeeded()) << Task.State().Text().toStdString();
    EXPECT_EQ(Task.State().Text(), SuccessText(QStringLiteral("192.168.0.5:7779")));
    EXPECT_EQ(Task.State().ItemNumber(), 2);
    EXPECT_EQ(Task.State().ItemCount(), 2);
    EXPECT_EQ(Reads(16, 2), 0) << "no look at the DHCP state";
    EXPECT_EQ(TestDriverCalls(),
              (QStringList{QStringLiteral("GetECRStatus TCP 192.168.0.5:7779"), QStringLiteral("Disconnect ")}));
    // The shared driver only lets go of the register before the run; the task's own reader reads
    // in order over the shared driver's connection, then lets go before the network test.
    EXPECT_EQ(SharedDriverCalls(), QStringList{QStringLiteral("Disconnect")});
    EXPECT_NE(ReaderId(), dynamic_cast<TVirtualOrmel &>(*Driver).Id());
    EXPECT_EQ(ReaderCalls(),
              (QStringList{QStringLiteral("ReadTable T=16 R=1 F=1"), QStringLiteral("ReadTable T=16 R=1 F=3"),
                           QStringLiteral("ReadTable T=16 R=1 F=4"), QStringLiteral("ReadTable T=16 R=1 F=5"),
                           QStringLiteral("ReadTable T=16 R=1 F=6"), QStringLiteral("ReadTable T=21 R=1 F=4"),
                           QStringLiteral("Disconnect")}));
    for (const TVirtualLogEntry &Entry : VirtualBench().LogEntries())
        if (Entry.DriverId == ReaderId() && Entry.Method == QStringLiteral("ReadTable"))
            EXPECT_EQ(Entry.Connection, QStringLiteral("COM3 115200"));
}

TEST_F(CheckLanWorkTaskTest, ADhcpAddressObtainedAtOnceEndsTheWaitAtOnce)
{
    SetDhcpDelay(0);
    SetNetwork(true, {0, 0, 0, 0}, 7779);
    RunToEnd();
    EXPECT_TRUE(Task.State().Succeeded()) << Task.State().Text().toStdString();
    EXPECT_EQ(Reads(16, 2), 1);
    EXPECT_EQ(Task.State().Text(), SuccessText(QStringLiteral("192.168.1.10:7779")));
}

TEST_F(CheckLanWorkTaskTest, ADhcpAddressObtainedLaterIsWaitedFor)
{
    VirtualBench().SetTimeScale(0.05); // the wait's limit is three real seconds here
    SetDhcpDelay(-1);
    SetNetwork(true, {0, 0, 0, 0}, 7779);
    Task.Execute();
    // The register obtains its address while the check is polling its DHCP state.
    ASSERT_TRUE(WaitFor([] { return Reads(16, 2) >= 2; }, 20000));
    SetDhcpDelay(0);
    ASSERT_TRUE(WaitFor([&] { return Completions == 1; }, 20000));
    EXPECT_TRUE(Task.State().Succeeded()) << Task.State().Text().toStdString();
    EXPECT_EQ(Task.State().Text(), SuccessText(QStringLiteral("192.168.1.10:7779")));
}

TEST_F(CheckLanWorkTaskTest, ADhcpAddressNeverObtainedEndsAfterTheLimit)
{
    SetDhcpDelay(-1);
    SetNetwork(true, {0, 0, 0, 0}, 7779);
    const qint64 Start = VirtualBench().Now();
    RunToEnd();
    EXPECT_GE(VirtualBench().Now() - Start, LanDhcpWaitLimit) << "a simulated minute";
    EXPECT_FALSE(Task.State().Succeeded());
    EXPECT_EQ(Task.State().Text(), QStringLiteral("Не удается получить IP по DHCP 1"));
    EXPECT_EQ(Task.State().FailedInfo(), Task.State().Text());
    EXPECT_EQ(Task.State().ItemNumber(), 0);
    EXPECT_TRUE(TestDriverCalls().isEmpty());
    EXPECT_EQ(SharedDriverCalls(), QStringList{QStringLiteral("Disconnect")});
    EXPECT_EQ(ReaderCalls().constLast(), QStringLiteral("Disconnect"));
}

TEST_F(CheckLanWorkTaskTest, RndisTakesTheAddressAndPortFromTheController)
{
    // The register listens at its tables' address over RNDIS.
    SetNetwork(false, {192, 168, 0, 5}, 7779);
    VirtualBench().SetTableValue(Kkt, 21, 1, 9, 1);
    Controller().IsRNDIS = true;
    Controller().IP = QStringLiteral("192.168.0.5");
    Controller().TCPPort = 7779;
    RunToEnd();
    EXPECT_TRUE(Task.State().Succeeded()) << Task.State().Text().toStdString();
    EXPECT_EQ(Task.State().Text(), SuccessText(QStringLiteral("192.168.0.5:7779")));
    EXPECT_EQ(Task.State().ItemNumber(), 1) << "only the connection counts over RNDIS";
    EXPECT_EQ(SharedDriverCalls(), QStringList{QStringLiteral("Disconnect")}) << "nothing read from the register";

    // Another address in the controller is the one tried, whatever the tables hold.
    VirtualBench().ClearLog();
    Controller().IP = QStringLiteral("10.0.0.7");
    Controller().TCPPort = 5555;
    RunToEnd();
    EXPECT_FALSE(Task.State().Succeeded());
    EXPECT_EQ(Task.State().Text(),
              QStringLiteral("Ошибка подключения к : 10.0.0.7:5555, Нет связи \r\nПроверьте настройки сети"));
    EXPECT_EQ(Task.State().ItemNumber(), 0);
    EXPECT_EQ(TestDriverCalls(),
              (QStringList{QStringLiteral("GetECRStatus TCP 10.0.0.7:5555"), QStringLiteral("Disconnect ")}));
    EXPECT_EQ(SharedDriverCalls(), QStringList{QStringLiteral("Disconnect")});
}

TEST_F(CheckLanWorkTaskTest, FailuresEndTheRunWithTheirTexts)
{
    struct
    {
        const char *Name;
        std::function<void()> Setup;
        QString Text;
        int ItemNumber;
    } const Cases[] = {
        {"no answer over the network",
         [] { VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.Network.Connected = false; }); },
         QStringLiteral("Ошибка подключения к : 192.168.0.5:7779, Нет связи \r\nПроверьте настройки сети"), 1},
        {"a failing table read",
         [] {
             TVirtualFault F;
             F.Method = QStringLiteral("ReadTable");
             F.Table = 21;
             F.Code = 94;
             VirtualBench().InjectFault(F);
         },
         QStringLiteral("Ошибка 94, Таблица не определена"), 1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetVirtualRegisterForTest();
        ResetController();
        CreateAdminDriver();
        SetSerialConnection(*Driver, 3, 115200);
        SetNetwork(false, {192, 168, 0, 5}, 7779);
        Case.Setup();
        RunToEnd();
        EXPECT_FALSE(Task.State().Succeeded());
        EXPECT_EQ(Task.State().Text(), Case.Text);
        EXPECT_EQ(Task.State().FailedInfo(), Case.Text);
        EXPECT_EQ(Task.State().ItemNumber(), Case.ItemNumber);
        EXPECT_FALSE(Task.State().UserCancelled());
    }
}

TEST_F(CheckLanWorkTaskTest, AStopDuringTheDhcpWaitIsTheUsersCancel)
{
    // A simulated minute is three real seconds here: the stop comes long before its end.
    VirtualBench().SetTimeScale(0.05);
    SetDhcpDelay(-1);
    SetNetwork(true, {0, 0, 0, 0}, 7779);
    Task.Execute();
    ASSERT_TRUE(
        WaitFor([&] { return Task.State().Text() == QStringLiteral("Ожидание получения IP адреса..."); }, 20000));
    Task.Stop();
    EXPECT_EQ(Completions, 1) << "OnCompleted has run when Stop returns";
    EXPECT_FALSE(Task.Started());
    EXPECT_FALSE(Task.State().Succeeded());
    EXPECT_TRUE(Task.State().UserCancelled());
    EXPECT_EQ(Task.State().Text(), QStringLiteral("Операция отменена"));
    EXPECT_LT(VirtualBench().Now(), LanDhcpWaitLimit);
    EXPECT_TRUE(TestDriverCalls().isEmpty());
    EXPECT_EQ(SharedDriverCalls(), QStringList{QStringLiteral("Disconnect")});
    EXPECT_EQ(ReaderCalls().constLast(), QStringLiteral("Disconnect"));
}

TEST_F(CheckLanWorkTaskTest, ARepeatAfterAFailureStartsAfresh)
{
    SetDhcpDelay(-1);
    SetNetwork(true, {0, 0, 0, 0}, 7779);
    RunToEnd();
    ASSERT_FALSE(Task.State().Succeeded());
    // The register gets its address; the user presses the button again.
    SetDhcpDelay(0);
    RunToEnd();
    EXPECT_TRUE(Task.State().Succeeded()) << Task.State().Text().toStdString();
    EXPECT_TRUE(Task.State().FailedInfo().isEmpty());
    EXPECT_EQ(Task.State().ItemNumber(), 2);
    EXPECT_EQ(Task.State().Text(), SuccessText(QStringLiteral("192.168.1.10:7779")));
    EXPECT_EQ(Completions, 2);
}
