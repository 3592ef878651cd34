// The driver adapter over the dispatch seam, against the dispatch double: what it makes of a
// driver that fails (a lacking name, a missing or unknown class, no result, a refused write, an
// exception, inexact dates, null strings), the first page when the driver cannot be made, and
// the double's apartment.
#include "base/Exceptions.h"
#include "device/ComOrmel.h"
#include "device/untDriver.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "pages/fmuConnectDevice.h"
#include "support/DispatchDouble.h"
#include "support/PageTest.h"
#include "tasks/NotifyThread.h"

#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

const QString Kkt = QStringLiteral("kkt1");

// An adapter over a fresh double with AOptions; fails the test when it cannot be made.
std::unique_ptr<TComOrmel> Adapter(const TDispatchDoubleOptions &AOptions = {})
{
    QString Error;
    auto Result = TComOrmel::Create(MakeDispatchDouble(AOptions), Error);
    EXPECT_NE(Result, nullptr) << Error.toStdString();
    return Result;
}

// The virtual register's own object on COM3, for the values the adapter must match.
void ConnectCom3(TOrmel &ADriver)
{
    SetSerialConnection(ADriver, 3, 115200);
    SetAdminPassword(ADriver, 30);
}

// A driver that cannot be made, and the reason the factory gives.
struct TNotInstalledCase
{
    const char *Name;
    QString Class;
    bool Installed; // the bench's driver
    QStringList Lacking;
    QString Reason;
};

QList<TNotInstalledCase> NotInstalledCases()
{
    const QString NoClass = QStringLiteral("Класс драйвера не задан (--driver-class или Class= в driver.ini)");
    return {
        {"no class", QString(), true, {}, NoClass},
        {"a blank class", QStringLiteral("  "), true, {}, NoClass},
        {"an unknown ProgID",
         QStringLiteral("Other.Driver"),
         true,
         {},
         QStringLiteral("Объект драйвера Other.Driver не создан: класс не зарегистрирован (код 0x80040154)")},
        {"an unknown CLSID",
         QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
         true,
         {},
         QStringLiteral("Объект драйвера {00000000-0000-0000-0000-000000000001} не создан: класс не зарегистрирован "
                        "(код 0x80040154)")},
        {"the driver not installed",
         DispatchDoubleClass,
         false,
         {},
         QStringLiteral("Объект драйвера Ormel.TestDouble не создан: класс не зарегистрирован (код 0x80040154)")},
        {"an object lacking a name",
         DispatchDoubleClass,
         true,
         {QStringLiteral("FNGetExpirationTime")},
         QStringLiteral("Драйвер Ormel.TestDouble не подходит: В объекте драйвера нет имени: FNGetExpirationTime")},
    };
}

// The adapter's factory over the double for ACase.
void InstallFactory(const TNotInstalledCase &ACase)
{
    VirtualBench().SetDriverInstalled(ACase.Installed);
    TDispatchDoubleOptions Options;
    Options.Lacking = ACase.Lacking;
    SetOrmelFactory(ComOrmelFactory(DispatchDoubleCreator([Options] { return Options; }), ACase.Class));
}

class TDriverAdapter : public testing::Test
{
protected:
    void SetUp() override { ResetVirtualRegisterForTest(); }
    void TearDown() override { ResetVirtualRegisterForTest(); }
};

} // namespace

TEST_F(TDriverAdapter, AnObjectLackingAListedNameIsRefusedAtCreation)
{
    struct TCase
    {
        QStringList Lacking;
        QString Error;
    } const Cases[] = {
        {{QStringLiteral("FNState")}, QStringLiteral("В объекте драйвера нет имени: FNState")},
        {{QStringLiteral("ReadDateTime"), QStringLiteral("ResultCode")},
         QStringLiteral("В объекте драйвера нет имен: ResultCode, ReadDateTime")},
        {{QStringLiteral("disconnect")}, QStringLiteral("В объекте драйвера нет имени: Disconnect")},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Lacking.join(u',').toStdString());
        TDispatchDoubleOptions Options;
        Options.Lacking = Case.Lacking;
        int Calls = 0;
        Options.OnCall = [&](const QString &) { ++Calls; };
        QString Error;
        EXPECT_EQ(TComOrmel::Create(MakeDispatchDouble(Options), Error), nullptr);
        EXPECT_EQ(Error, Case.Error);
        EXPECT_EQ(Calls, 0) << "nothing was called on it";
    }
    EXPECT_TRUE(VirtualBench().Log().isEmpty());
}

TEST_F(TDriverAdapter, TheFactoryRaisesWithTheReasonAndCreateOrmelFailsAsWithNoDriver)
{
    for (const TNotInstalledCase &Case : NotInstalledCases()) {
        SCOPED_TRACE(Case.Name);
        InstallFactory(Case);
        try {
            CreateOrmel();
            ADD_FAILURE() << "made an object";
        } catch (const std::exception &E) {
            EXPECT_EQ(ExceptionMessage(E), QStringLiteral("Драйвер ККТ не установлен: ") + Case.Reason);
        }
        EXPECT_EQ(OrmelFactoryFailure(), Case.Reason);
    }
    // A factory that succeeds again forgets the reason.
    VirtualBench().SetDriverInstalled(true);
    InstallDispatchDouble({});
    EXPECT_NE(CreateOrmel(), nullptr);
    EXPECT_TRUE(OrmelFactoryFailure().isEmpty());
    EXPECT_TRUE(VirtualBench().Log().isEmpty());
}

TEST_F(TDriverAdapter, FailedCallsComeBackAsMinusOneNamingTheMethod)
{
    const TDispatchFailure Raised{qint32(0x80020009), QStringLiteral("OrmelDrv"),
                                  QStringLiteral("Порт COM3 недоступен")};
    struct TCase
    {
        const char *Name;
        std::function<void(TDispatchDoubleOptions &)> Options;
        std::function<int(TOrmel &)> Act; // the method's result
        int Result;
        QString Description;
        QStringList Log; // the driver calls that reached the register
    } const Cases[] = {
        {"an exception with source and description",
         [&](TDispatchDoubleOptions &O) { O.Raising.insert(QStringLiteral("GetDeviceMetrics"), Raised); },
         [](TOrmel &D) { return D.GetDeviceMetrics(); },
         -1,
         QStringLiteral("Драйвер ФР не выполнил GetDeviceMetrics: Порт COM3 недоступен (OrmelDrv)"),
         {}},
        {"an exception with no text",
         [](TDispatchDoubleOptions &O) {
             O.Raising.insert(QStringLiteral("ReadSerialNumber"), {qint32(0x80004005), {}, {}});
         },
         [](TOrmel &D) { return D.ReadSerialNumber(); },
         -1,
         QStringLiteral("Драйвер ФР не выполнил ReadSerialNumber: код 0x80004005"),
         {}},
        {"a refused write stops the next method",
         [](TDispatchDoubleOptions &O) { O.RefusedPuts = {QStringLiteral("TableNumber")}; },
         [](TOrmel &D) {
             D.SetTableNumber(17);
             D.SetRowNumber(1);
             D.SetFieldNumber(1);
             return D.ReadTable();
         },
         -1,
         QStringLiteral("Драйвер ФР не выполнил ReadTable: не принято значение свойства TableNumber: Значение не "
                        "принято (Ormel.TestDouble)"),
         {}},
        {"of two refused writes the first is named",
         [](TDispatchDoubleOptions &O) {
             O.RefusedPuts = {QStringLiteral("RowNumber"), QStringLiteral("TableNumber")};
         },
         [](TOrmel &D) {
             D.SetTableNumber(17);
             D.SetRowNumber(1);
             return D.WriteTable();
         },
         -1,
         QStringLiteral("Драйвер ФР не выполнил WriteTable: не принято значение свойства TableNumber: Значение не "
                        "принято (Ormel.TestDouble)"),
         {}},
        {"a method without a value: the code from ResultCode",
         [](TDispatchDoubleOptions &O) {
             O.NoResult = {QStringLiteral("GetECRStatus")};
             VirtualBench().InjectFault(QStringLiteral("GetECRStatus"), 200, true, QStringLiteral("Тестовый сбой"));
         },
         [](TOrmel &D) { return D.GetECRStatus(); },
         200,
         QStringLiteral("Тестовый сбой"),
         {QStringLiteral("GetECRStatus")}},
        {"a method without a value and no ResultCode to read",
         [&](TDispatchDoubleOptions &O) {
             O.NoResult = {QStringLiteral("GetECRStatus")};
             O.Raising.insert(QStringLiteral("ResultCode"), Raised);
         },
         [](TOrmel &D) { return D.GetECRStatus(); },
         -1,
         QStringLiteral("Драйвер ФР не выполнил GetECRStatus: нет кода результата: Порт COM3 недоступен (OrmelDrv)"),
         {QStringLiteral("GetECRStatus")}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetVirtualRegisterForTest();
        TDispatchDoubleOptions Options;
        Case.Options(Options);
        std::unique_ptr<TComOrmel> D = Adapter(Options);
        ASSERT_NE(D, nullptr);
        ConnectCom3(*D);
        VirtualBench().ClearLog();
        int Result = 0;
        EXPECT_NO_THROW(Result = Case.Act(*D));
        EXPECT_EQ(Result, Case.Result);
        EXPECT_EQ(D->ResultCode(), Case.Result);
        EXPECT_EQ(D->ResultCodeDescription(),
                  Case.Description.isEmpty() ? QStringLiteral("Ошибок нет") : Case.Description);
        EXPECT_EQ(VirtualBench().Log(), Case.Log);
        // The next method reaches the register and its own result replaces the failure.
        VirtualBench().ClearLog();
        VirtualBench().ClearFaults();
        if (!Options.Raising.contains(QStringLiteral("ResultCode"))) {
            EXPECT_EQ(D->GetECRStatus(), 0);
            EXPECT_EQ(D->ResultCode(), 0);
            EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Ошибок нет"));
            EXPECT_EQ(VirtualBench().Log(), QStringList{QStringLiteral("GetECRStatus")});
        }
        D->Disconnect();
    }
}

TEST_F(TDriverAdapter, AFailedReadGivesTheInitialValueAndResultCodeSaysWhy)
{
    TDispatchDoubleOptions Options;
    Options.Raising.insert(QStringLiteral("UModel"), {qint32(0x80020009), {}, QStringLiteral("Нет данных")});
    std::unique_ptr<TComOrmel> D = Adapter(Options);
    ASSERT_NE(D, nullptr);
    ConnectCom3(*D);
    ASSERT_EQ(D->GetDeviceMetrics(), 0);
    EXPECT_EQ(D->UModel(), 0);
    EXPECT_EQ(D->ResultCode(), -1);
    EXPECT_EQ(D->ResultCodeDescription(), QStringLiteral("Драйвер ФР не отдал свойство UModel: Нет данных"));
    EXPECT_FALSE(D->UDescription().isEmpty()) << "the other properties still come from the driver";
    D->Disconnect();
}

TEST_F(TDriverAdapter, DatesAndTimesComeToTheSecondWhateverTheFraction)
{
    // The register's clock at a time a double holds only approximately, and at midnight.
    for (const QDateTime &Clock :
         {QDateTime(QDate(2026, 3, 14), QTime(14, 7, 9)), QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)),
          QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))}) {
        for (const double Error : {0.0, 0.4, -0.4, 0.0004, -0.0004}) {
            SCOPED_TRACE(QString(Clock.toString(Qt::ISODate) + QStringLiteral(" %1 s").arg(Error)).toStdString());
            ResetVirtualRegisterForTest();
            VirtualBench().SetCurrentDateTime(Clock);
            TDispatchDoubleOptions Options;
            Options.DateErrorSeconds = Error;
            std::unique_ptr<TComOrmel> D = Adapter(Options);
            ASSERT_NE(D, nullptr);
            ConnectCom3(*D);
            ASSERT_EQ(D->ReadDateTime(), 0);
            const QDateTime Read(D->Date(), D->Time());
            EXPECT_LE(qAbs(Read.secsTo(Clock)), 1) << Read.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(D->Time().msec(), 0);
            // Written back, the register gets the same second.
            D->SetDate(QDate(2027, 1, 2));
            D->SetTime(QTime(8, 30, 15));
            ASSERT_EQ(D->SetDateTime(), 0);
            ASSERT_EQ(D->ReadDateTime(), 0);
            EXPECT_EQ(D->Date(), QDate(2027, 1, 2));
            EXPECT_EQ(D->Time().toString(QStringLiteral("hh:mm:ss")).left(5), QStringLiteral("08:30"));
            D->Disconnect();
        }
    }
}

TEST(OleDate, ConversionsToTheNearestSecond)
{
    struct TCase
    {
        double Days;
        QDate Date;
        QTime Time;
    } const Cases[] = {
        {0.0, QDate(1899, 12, 30), QTime(0, 0)},
        {2.5, QDate(1900, 1, 1), QTime(12, 0)},
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
        {-0.25, QDate(1899, 12, 30), QTime(6, 0)},
        {46095.58830, QDate(2026, 3, 14), QTime(14, 7, 9)},                   // 14:07:09.12
        {46095.0 + (86400 - 0.3) / 86400.0, QDate(2026, 3, 15), QTime(0, 0)}, // a hair before midnight
        {std::nan(""), QDate(), QTime()},
        {1.0e9, QDate(), QTime()},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Days);
        EXPECT_EQ(OleDateDay(TOleDate{Case.Days}), Case.Date);
        EXPECT_EQ(OleDateTimeOfDay(TOleDate{Case.Days}), Case.Time);
    }
    // There and back.
    for (const QDateTime &When :
         {QDateTime(QDate(2026, 3, 14), QTime(14, 7, 9)), QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
          QDateTime(QDate(1850, 6, 1), QTime(23, 59, 59))}) {
        const TOleDate Date = OleDateFrom(When.date(), When.time());
        EXPECT_EQ(QDateTime(OleDateDay(Date), OleDateTimeOfDay(Date)), When) << Date.Days;
    }
    EXPECT_EQ(OleDateFrom(QDate()).Days, 0.0);
}

TEST_F(TDriverAdapter, NullStringsAreEmptyBothWays)
{
    TDispatchDoubleOptions Options;
    Options.NullStrings = true;
    std::unique_ptr<TComOrmel> D = Adapter(Options);
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->ComputerName(), QStringLiteral("127.0.0.1"));
    D->SetComputerName(QString());
    EXPECT_EQ(D->ResultCode(), 0) << "a null string is written as an empty one";
    EXPECT_TRUE(D->ComputerName().isEmpty());
    EXPECT_TRUE(D->ResultCodeDescription().isEmpty()) << "no method yet: nothing to describe";
    ConnectCom3(*D);
    ASSERT_EQ(D->GetECRStatus(), 0);
    EXPECT_TRUE(D->FiscalSignAsString().isEmpty());
    D->Disconnect();
}

TEST_F(TDriverAdapter, InTheApartmentEveryCallRunsWhereTheObjectWasMade)
{
    TDispatchDoubleOptions Options;
    Options.Threads = TDispatchDoubleOptions::Apartment;
    QMutex Lock;
    QSet<QThread *> Threads;
    Options.OnCall = [&](const QString &) {
        QMutexLocker Guard(&Lock);
        Threads.insert(QThread::currentThread());
    };
    // Made on the window's thread, called from a worker while the window's thread waits with its
    // events delivered (as a task's stop waits): no deadlock, and the calls ran on the window's thread.
    std::unique_ptr<TComOrmel> D = Adapter(Options);
    ASSERT_NE(D, nullptr);
    int Result = 1;
    TNotifyThread Worker([&](QObject *) {
        ConnectCom3(*D);
        Result = D->GetECRStatus();
        D->Disconnect();
    });
    Worker.Start();
    Worker.WaitFor();
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(Threads, QSet<QThread *>{QThread::currentThread()});

    // Made on a worker thread: it lives on the host thread, whoever calls it.
    Threads.clear();
    std::unique_ptr<TComOrmel> Other;
    std::thread([&] { Other = Adapter(Options); }).join();
    ASSERT_NE(Other, nullptr);
    ConnectCom3(*Other);
    EXPECT_EQ(Other->GetECRStatus(), 0);
    std::thread([&] { Other->Disconnect(); }).join();
    Other.reset();
    ASSERT_EQ(Threads.size(), 1);
    EXPECT_NE(*Threads.begin(), QThread::currentThread());
}

// The first page when the installed driver cannot be made: the warning, the reason below it,
// no way on, nothing sent to any register.
class TDriverNotInstalled : public TPageTest
{
};

TEST_F(TDriverNotInstalled, TheFirstPageSaysSoWithTheReason)
{
    const QString Warning =
        QStringLiteral("Внимание! Не установлен драйвер ФР\r\nДля корректной работы установите драйвер версии не ниже "
                       "4.13.0.594 и перезапустите приложение\r\n");
    for (const TNotInstalledCase &Case : NotInstalledCases()) {
        SCOPED_TRACE(Case.Name);
        FreshBench();
        InstallFactory(Case);
        OpenWindow();
        auto *Info = Control<QLabel>(Page<TfmConnectDevice>(), "lblInfo");
        EXPECT_TRUE(Info->isVisible());
        EXPECT_EQ(Info->text(), Warning + Case.Reason);
        EXPECT_FALSE(NextButton(*Window)->isEnabled());
        EXPECT_FALSE(SettingsButton(*Window)->isEnabled());
        EXPECT_EQ(Driver, nullptr);
        EXPECT_TRUE(VirtualBench().Log().isEmpty());
        if (Case.Lacking.isEmpty() && Case.Class.isEmpty())
            SaveShot(*Window, QStringLiteral("ConnectDevice-NoDriverClass"));
        // Going on is refused all the same.
        TPageTest::Click(HomeButton(*Window));
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmConnectDevice::staticMetaObject));
        EXPECT_EQ(Dialogs.Errors().size(), 1);
        CloseWindow();
        Dialogs.Clear();
    }
}
