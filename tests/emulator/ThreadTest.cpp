// Many driver objects on many threads against one bench, as the device search uses them.

#include "support/EmulatorTest.h"

#include "base/Exceptions.h"
#include "device/OrmelDevice.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"

#include <thread>
#include <vector>

namespace {

struct TPortResult
{
    int Port = 0;
    int Baudrate = 0; // 0: nothing found
    QString Serial;
    int BusyAttempts = 0;
};

// One search over all rates on one port with a driver object of its own.
TPortResult SearchPort(int APort)
{
    const int Rates[] = {115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400};
    TPortResult Result;
    Result.Port = APort;
    TOrmelDevice Device;
    Device.SetOFDExchangeSuspended(true);
    for (int Rate : Rates) {
        SetSearchConnection(Device, APort, Rate);
        try {
            Device.Check(Device.LockPort());
            const int Code = Device.GetDeviceMetrics();
            if (Code >= 0 && Device.ReadSerialNumber() == 0)
                Result.Serial = Device.SerialNumber();
            Device.UnlockPort();
            Device.Check(Code < 0 ? Code : 0);
            Result.Baudrate = Rate;
        } catch (const Exception &) {
            Device.UnlockPort();
            if (Device.ResultCode() == VirtualResult::PortBusy)
                ++Result.BusyAttempts;
        }
        Device.Disconnect();
        if (Result.Baudrate)
            break;
    }
    return Result;
}

TEST(TThreads, ParallelSearchesOnOneBench)
{
    ResetVirtualRegisterForTest(0.0001);
    TVirtualRegister Slow = MakeVirtualRegister(QStringLiteral("slow"), VirtualModelNoOFD);
    Slow.Baudrate = 2400;
    Slow.Serial = QStringLiteral("0000000777");
    VirtualBench().AddRegister(Slow);
    VirtualBench().AttachToPort(QStringLiteral("slow"), 5);
    VirtualBench().AddPort(6);

    const int Ports[] = {3, 4, 5, 6};
    std::vector<TPortResult> Results(std::size(Ports));
    std::vector<std::thread> Threads;
    for (size_t I = 0; I < std::size(Ports); ++I)
        Threads.emplace_back([&, I] { Results[I] = SearchPort(Ports[I]); });
    // Meanwhile others look at the bench and talk to the TCP register.
    std::thread Watcher([] {
        for (int I = 0; I < 50; ++I) {
            (void)VirtualBench().Log();
            (void)VirtualBench().Register(QStringLiteral("kkt1"));
            (void)VirtualBench().PortFriendlyNames();
        }
    });
    std::thread Tcp([] {
        auto D = CreateOrmel();
        D->SetConnectionType(OrmelConnectionTcp);
        D->SetPassword(AdminPassword);
        for (int I = 0; I < 20; ++I) {
            D->SetTableNumber(16);
            D->SetRowNumber(1);
            D->SetFieldNumber(2);
            EXPECT_EQ(D->ReadTable(), 0);
            D->Disconnect();
        }
    });
    for (std::thread &T : Threads)
        T.join();
    Watcher.join();
    Tcp.join();

    EXPECT_EQ(Results[0].Baudrate, 115200);
    EXPECT_EQ(Results[0].Serial, QStringLiteral("0000000000"));
    EXPECT_EQ(Results[1].Baudrate, 0);
    EXPECT_EQ(Results[2].Baudrate, 2400);
    EXPECT_EQ(Results[2].Serial, QStringLiteral("0000000777"));
    EXPECT_EQ(Results[3].Baudrate, 0);
    ResetVirtualRegisterForTest();
}

TEST(TThreads, TwoSearchesOnTheSamePort)
{
    ResetVirtualRegisterForTest(0.0001);
    TPortResult A, B;
    std::thread TA([&] { A = SearchPort(3); });
    std::thread TB([&] { B = SearchPort(3); });
    TA.join();
    TB.join();
    // Each attempt either had the port or found it busy; at least one found the register, and
    // neither found it at a rate it does not listen at.
    EXPECT_TRUE(A.Baudrate == 115200 || B.Baudrate == 115200);
    for (const TPortResult &R : {A, B})
        EXPECT_TRUE(R.Baudrate == 0 || R.Baudrate == 115200);
    EXPECT_EQ(VirtualBench().Ports().size(), 2);
    ResetVirtualRegisterForTest();
}

} // namespace
