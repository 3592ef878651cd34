// The search for a register on one serial port, against the virtual register's ports.
#include "device/OrmelSearchDevice.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class SearchDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetVirtualRegisterForTest();
        VirtualBench().Clear();
    }

    // A new register of the default model listening on port ACom at ABaudrate.
    static void AddRegister(const QString &AId, int ACom, int ABaudrate)
    {
        TVirtualRegister R = MakeVirtualRegister(AId, VirtualModelWithOFD);
        R.Baudrate = ABaudrate;
        R.Description = QStringLiteral("  Касса-100Ф \t");
        R.Serial = QStringLiteral("0000123456");
        VirtualBench().AddRegister(R);
        VirtualBench().AddPort(ACom, AId);
    }

    static std::shared_ptr<ISearchDevice> StartSearch(int ACom, const QList<int> *ABaudrates = nullptr)
    {
        auto Device = std::make_shared<TOrmelSearchDevice>();
        TSearchParamsRec Params;
        Params.PortNumber = ACom;
        Params.Baudrate = 0;
        Params.Timeout = 300;
        Device->SetParams(Params);
        if (ABaudrates)
            Device->GetBaudrates() = *ABaudrates;
        Device->Search();
        return Device;
    }

    static bool WaitFinished(ISearchDevice &ADevice)
    {
        return WaitFor([&] { return ADevice.GetState().Finished; }, 20000);
    }

    // The rates the search tried on ACom, in order.
    static QStringList Attempts(int ACom)
    {
        const QString Prefix = QStringLiteral("COM") + QString::number(ACom) + QLatin1Char(' ');
        QStringList Result;
        for (const TVirtualLogEntry &Entry : VirtualBench().LogEntries())
            if (Entry.Method == QLatin1String("GetDeviceMetrics") && Entry.Connection.startsWith(Prefix))
                Result.append(Entry.Connection.mid(Prefix.size()));
        return Result;
    }
};

} // namespace

TEST_F(SearchDeviceTest, NewObjectHasTheTenRatesAndTheDefaultTimeout)
{
    TOrmelSearchDevice Device;
    EXPECT_EQ(Device.Baudrates(), (QList<int>{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400, 2400}));
    EXPECT_EQ(Device.Params().Timeout, 600);
    EXPECT_FALSE(Device.State().Finished);
}

TEST_F(SearchDeviceTest, FindsTheRegisterAtTheRateItListensAt)
{
    struct
    {
        int Baudrate;
        int Attempts;
    } const Cases[] = {{115200, 1}, {57600, 6}, {2400, 10}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Baudrate);
        VirtualBench().Clear();
        AddRegister(QStringLiteral("kkt1"), 3, Case.Baudrate);
        auto Device = StartSearch(3);
        ASSERT_TRUE(WaitFinished(*Device));
        const TSearchState State = Device->GetState();
        EXPECT_TRUE(State.Succeded);
        EXPECT_EQ(State.Text, QStringLiteral("Касса-100Ф, COM3, %1, ЗН: 0000123456").arg(Case.Baudrate));
        EXPECT_EQ(State.DeviceID, 45);
        EXPECT_EQ(Device->GetName(), QStringLiteral("Касса-100Ф"));
        EXPECT_EQ(Device->GetSerial(), QStringLiteral("0000123456"));
        EXPECT_EQ(Device->GetParams().Baudrate, Case.Baudrate);
        EXPECT_EQ(Device->GetParams().PortNumber, 3);
        const QStringList Tried = Attempts(3);
        EXPECT_EQ(Tried.size(), Case.Attempts) << Tried.join(u',').toStdString();
        EXPECT_EQ(Tried.value(Tried.size() - 1), QString::number(Case.Baudrate));
        // The port is free again for the shared driver once the result is seen.
        EXPECT_EQ(VirtualBench().LogEntries().constLast().Method, QStringLiteral("Disconnect"));
    }
    // The rates in their order, the last attempt at 2400.
    EXPECT_EQ(Attempts(3), (QStringList{QStringLiteral("115200"), QStringLiteral("4800"), QStringLiteral("230400"),
                                        QStringLiteral("460800"), QStringLiteral("921600"), QStringLiteral("57600"),
                                        QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("38400"),
                                        QStringLiteral("2400")}));
}

TEST_F(SearchDeviceTest, ARegisterThatAnswersWithAnErrorIsListedWithIt)
{
    AddRegister(QStringLiteral("kkt1"), 3, 115200);
    VirtualBench().InjectFault(QStringLiteral("GetDeviceMetrics"), 55, true,
                               QStringLiteral("Команда не поддерживается"));
    auto Device = StartSearch(3);
    ASSERT_TRUE(WaitFinished(*Device));
    const TSearchState State = Device->GetState();
    EXPECT_TRUE(State.Succeded);
    EXPECT_TRUE(State.Text.startsWith(QStringLiteral(", COM3, 115200, ЗН: 0000123456")))
        << "the metrics failed, so there is no description: " << State.Text.toStdString();
    EXPECT_TRUE(State.Text.endsWith(QStringLiteral("ЗН: 0000123456: 55, Команда не поддерживается")))
        << State.Text.toStdString();
    EXPECT_EQ(Attempts(3).size(), 1);
}

TEST_F(SearchDeviceTest, AFailingSerialNumberReadIsListedWithItsDescription)
{
    AddRegister(QStringLiteral("kkt1"), 3, 9600);
    VirtualBench().InjectFault(QStringLiteral("ReadSerialNumber"), 2, true, QStringLiteral(" Неверное состояние ФН  "));
    auto Device = StartSearch(3);
    ASSERT_TRUE(WaitFinished(*Device));
    const TSearchState State = Device->GetState();
    EXPECT_TRUE(State.Succeded);
    EXPECT_EQ(State.Text, QStringLiteral("Касса-100Ф, COM3, 9600, ЗН:  Неверное состояние ФН  "));
    EXPECT_EQ(Device->GetSerial(), QStringLiteral("Неверное состояние ФН"));
    EXPECT_EQ(Device->GetParams().Baudrate, 9600);
}

TEST_F(SearchDeviceTest, NothingAttachedOrNoSuchPortGivesNotFound)
{
    VirtualBench().AddPort(5); // a port with nothing on it
    for (int Com : {5, 7}) {   // and one the bench does not have
        SCOPED_TRACE(Com);
        auto Device = StartSearch(Com);
        ASSERT_TRUE(WaitFinished(*Device));
        EXPECT_FALSE(Device->GetState().Succeded);
        EXPECT_EQ(Device->GetState().Text, QStringLiteral("Не найдено"));
        EXPECT_TRUE(Device->GetName().isEmpty());
        EXPECT_EQ(Device->GetParams().Baudrate, 0);
    }
    EXPECT_EQ(Attempts(5).size(), 10);
}

TEST_F(SearchDeviceTest, AShortenedRateListEndsAfterItsLastRate)
{
    AddRegister(QStringLiteral("kkt1"), 3, 2400);
    const QList<int> One{115200};
    auto Device = StartSearch(3, &One);
    ASSERT_TRUE(WaitFinished(*Device));
    EXPECT_EQ(Device->GetState().Text, QStringLiteral("Не найдено"));
    EXPECT_EQ(Attempts(3), QStringList{QStringLiteral("115200")});

    const QList<int> None;
    auto Empty = StartSearch(3, &None);
    ASSERT_TRUE(WaitFinished(*Empty)) << "a search with no rate to try still ends";
    EXPECT_EQ(Empty->GetState().Text, QStringLiteral("Не найдено"));
}

TEST_F(SearchDeviceTest, StopDuringTheThirdAttemptCancelsTheRest)
{
    // Each attempt waits 1000 simulated ms for an answer: 200 ms here, long enough to stop
    // the search while it is in the third one.
    VirtualBench().SetTimeScale(0.2);
    AddRegister(QStringLiteral("kkt1"), 3, 2400);
    auto Device = StartSearch(3);
    ASSERT_TRUE(WaitFor([&] { return Device->GetState().Text == QStringLiteral("Поиск: 230400"); }, 20000));
    Device->Stop();
    ASSERT_TRUE(WaitFinished(*Device));
    EXPECT_FALSE(Device->GetState().Succeded);
    EXPECT_EQ(Device->GetState().Text, QStringLiteral("Поиск отменен"));
    EXPECT_EQ(Attempts(3).size(), 3) << "the remaining rates fail without touching the port";

    // A new search on the same object starts afresh and finds the register.
    VirtualBench().SetTimeScale(0.001);
    Device->Added();
    Device->Search();
    EXPECT_FALSE(Device->GetState().Added);
    ASSERT_TRUE(WaitFinished(*Device));
    EXPECT_TRUE(Device->GetState().Succeded);
    EXPECT_EQ(Device->GetParams().Baudrate, 2400);
}

TEST_F(SearchDeviceTest, PortsAreSearchedInParallelAndDroppingASearchWaitsForIt)
{
    AddRegister(QStringLiteral("kkt1"), 1, 4800);
    AddRegister(QStringLiteral("kkt2"), 4, 2400);
    VirtualBench().AddPort(2);
    QList<std::shared_ptr<ISearchDevice>> Devices{StartSearch(1), StartSearch(2), StartSearch(4)};
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto &Device : Devices)
                if (!Device->GetState().Finished)
                    return false;
            return true;
        },
        20000));
    EXPECT_TRUE(Devices[0]->GetState().Succeded);
    EXPECT_FALSE(Devices[1]->GetState().Succeded);
    EXPECT_TRUE(Devices[2]->GetState().Succeded);
    EXPECT_EQ(Devices[2]->GetParams().Baudrate, 2400);

    // Stopped and dropped while searching: the object goes only after its thread has ended,
    // and it leaves the port closed.
    VirtualBench().SetTimeScale(0.2);
    VirtualBench().ClearLog();
    auto Running = StartSearch(2);
    ASSERT_TRUE(WaitFor([&] { return !Running->GetState().Text.isEmpty(); }, 20000));
    Running->Stop();
    Running.reset();
    const QList<TVirtualLogEntry> Log = VirtualBench().LogEntries();
    ASSERT_FALSE(Log.isEmpty());
    EXPECT_EQ(Log.constLast().Method, QStringLiteral("Disconnect"));
    EXPECT_LE(Attempts(2).size(), 2) << "stopped in its first attempt, or just after it";
}

TEST_F(SearchDeviceTest, TheFinishHandlerRunsOnceOnTheSearchThreadAfterTheFinalState)
{
    AddRegister(QStringLiteral("kkt1"), 3, 115200);
    VirtualBench().AddPort(5);
    enum TEnd
    {
        Found,
        NotFound,
        Stopped
    };
    const struct
    {
        TEnd End;
        int Com;
        const char *Text;
    } Cases[] = {{Found, 3, "Касса-100Ф, COM3, 115200, ЗН: 0000123456"},
                 {NotFound, 5, "Не найдено"},
                 {Stopped, 5, "Поиск отменен"}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Text);
        std::atomic<int> Calls{0};
        std::atomic<bool> OnOtherThread{false};
        const std::thread::id Caller = std::this_thread::get_id();
        auto Device = std::make_shared<TOrmelSearchDevice>();
        TSearchParamsRec Params;
        Params.PortNumber = Case.Com;
        Params.Timeout = 300;
        Device->SetParams(Params);
        Device->SetOnFinished([&] {
            OnOtherThread = std::this_thread::get_id() != Caller;
            ++Calls;
        });
        Device->Search();
        if (Case.End == Stopped)
            Device->Stop();
        // The state a handler's news leads to is already the final one.
        ASSERT_TRUE(WaitFor([&] { return Calls > 0; }, 20000));
        const TSearchState State = Device->GetState();
        EXPECT_TRUE(State.Finished);
        EXPECT_EQ(State.Succeded, Case.End == Found);
        EXPECT_EQ(State.Text, QString::fromUtf8(Case.Text));
        Device.reset(); // the thread has ended: no late call
        EXPECT_EQ(Calls, 1);
        EXPECT_TRUE(OnOtherThread);
    }
}
