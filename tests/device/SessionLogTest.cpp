// The session log: the lines of driver calls and their masking, day files, the 30 days kept,
// buffering and failed writes. Every test writes into a temporary folder of its own.

#include "support/SessionLogTest.h"
#include "support/BenchData.h"

#include "device/LoggedOrmel.h"
#include "device/SessionLog.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString Kkt1 = QStringLiteral("kkt1"); // Касса-100Ф on COM3: logical table 18 is its table 14

class TSessionLog : public TSessionLogTest
{
protected:
    // The lines of driver calls without their time stamp and duration, which vary.
    QStringList DriverCalls()
    {
        static const QRegularExpression Stamp(LinePrefix() + QStringLiteral(R"(\[драйвер \d+\] )"));
        static const QRegularExpression Duration(QStringLiteral(R"(, \d+ мс)"));
        QStringList Result;
        for (QString Line : Lines()) {
            if (!Line.contains(Stamp) || Line.contains(QStringLiteral("] создан"))
                || Line.endsWith(QStringLiteral("] освобожден")))
                continue;
            Line.remove(Stamp);
            Line.replace(Duration, QStringLiteral(", N мс"));
            Result.append(Line);
        }
        return Result;
    }
};

TEST_F(TSessionLog, EveryDriverObjectIsLoggedWhileTheLogIsOpen)
{
    CreateDriver();
    EXPECT_NE(dynamic_cast<TLoggedOrmel *>(Driver), nullptr);
    CloseSessionLog();
    auto Plain = CreateOrmel();
    EXPECT_NE(dynamic_cast<TVirtualOrmel *>(Plain.get()), nullptr);
}

TEST_F(TSessionLog, ALineACallWithTimeArgumentsResultDurationAndOutputs)
{
    CreateAdminDriver();
    SetSerialConnection(*Driver, 3, 115200);
    EXPECT_EQ(ReadTableStr(18, 1, 1).size(), 10);
    VirtualBench().InjectFault(QStringLiteral("ReadTable"), 93);
    EXPECT_EQ(ReadTableStrOpt(18, 1, 15), QString());
    Driver->Disconnect();
    FreeDriver();

    const QStringList All = Lines();
    ASSERT_GE(All.size(), 2);
    EXPECT_TRUE(
        QRegularExpression(LinePrefix() + QStringLiteral(R"(\[драйвер (\d+)\] создан, версия драйвера 4\.13\.0\.594$)"))
            .match(All.first())
            .hasMatch())
        << All.first().toStdString();
    EXPECT_TRUE(All.last().endsWith(QStringLiteral("] освобожден"))) << All.last().toStdString();
    const QString Serial = VirtualBench().TableValue(Kkt1, 14, 1, 1).toString();
    EXPECT_EQ(
        DriverCalls(),
        QStringList({
            // The call's own inputs, then the other properties set since the previous call.
            "ReadModelParamValue ModelParamNumber=72 OFDExchangeSuspended=true SysAdminPassword=*** Password=*** "
            "ConnectionType=0 ProtocolType=0 "
            "ComNumber=3 BaudRate=6 Timeout=1000 -> 0 (Ошибок нет), N мс; ModelParamValue=14",
            "ReadTable TableNumber=14 RowNumber=1 FieldNumber=1 -> 0 (Ошибок нет), N мс; ValueOfFieldString=\"" + Serial
                + "\"",
            "ReadModelParamValue ModelParamNumber=72 -> 0 (Ошибок нет), N мс; ModelParamValue=14",
            // A refused call: its code and description, no outputs.
            "ReadTable TableNumber=14 RowNumber=1 FieldNumber=15 -> 93 (" + VirtualCodeDescription(93) + "), N мс",
            "Disconnect -> 0 (Ошибок нет), N мс",
        }));
}

// What the log shows of a value, and that a password never appears.
TEST_F(TSessionLog, ValuesAndMasking)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TOrmel &)> Calls;
        QString Shown;  // in the last driver line
        QString Hidden; // in no line
    };
    auto Cell = [](TOrmel &D, int ATable, int AField) {
        D.SetTableNumber(ATable);
        D.SetRowNumber(1);
        D.SetFieldNumber(AField);
    };
    const TCase Cases[] = {
        {"the operator and administrator passwords",
         [](TOrmel &D) {
             SetAdminPassword(D, 30);
             D.GetDeviceMetrics();
         },
         "Timeout=1000 SysAdminPassword=*** Password=*** -> 0", "=30"},
        {"the WiFi password written",
         [&](TOrmel &D) {
             Cell(D, 21, 8);
             D.SetValueOfFieldString(QStringLiteral("тайное слово"));
             D.WriteTable();
         },
         "TableNumber=21 RowNumber=1 FieldNumber=8 ValueOfFieldString=*** ", "тайное слово"},
        {"the WiFi password read",
         [&](TOrmel &D) {
             VirtualBench().SetTableValue(Kkt1, 21, 1, 8, QStringLiteral("тайное слово"));
             Cell(D, 21, 8);
             D.ReadTable();
         },
         "-> 0 (Ошибок нет), N мс; ValueOfFieldString=***", "тайное слово"},
        {"the WiFi network name is no secret",
         [&](TOrmel &D) {
             Cell(D, 21, 7);
             D.SetValueOfFieldString(QStringLiteral("Зал 2"));
             D.WriteTable();
         },
         "FieldNumber=7 ValueOfFieldString=\"Зал 2\" ", QString()},
        {"field 8 of another table is no secret",
         [&](TOrmel &D) {
             Cell(D, 14, 8);
             D.SetValueOfFieldString(QStringLiteral("Иванов"));
             D.WriteTable();
         },
         "TableNumber=14 RowNumber=1 FieldNumber=8 ValueOfFieldString=\"Иванов\" ", QString()},
        {"a text on one line, quotes and line breaks escaped",
         [&](TOrmel &D) {
             Cell(D, 14, 9);
             D.SetValueOfFieldString(QStringLiteral("ООО \"Ромашка\"\r\nМосква\\1"));
             D.WriteTable();
         },
         "ValueOfFieldString=\"ООО \\\"Ромашка\\\"\\r\\nМосква\\\\1\"", QString()},
        {"the other control characters and separators as \\u codes",
         [&](TOrmel &D) {
             Cell(D, 14, 9);
             D.SetValueOfFieldString(QStringLiteral("А") + QChar(0x2028) + QStringLiteral("Б") + QChar(0)
                                     + QStringLiteral("В") + QChar(0x85) + QStringLiteral("Г\vД"));
             D.WriteTable();
         },
         "ValueOfFieldString=\"А\\u2028Б\\u0000В\\u0085Г\\u000bД\"", QString()},
        {"an integer value and a property set twice shows its last value",
         [&](TOrmel &D) {
             Cell(D, 14, 5);
             D.SetValueOfFieldInteger(1);
             D.SetValueOfFieldInteger(2);
             D.WriteTable();
         },
         "FieldNumber=5 ValueOfFieldInteger=2 ", QString()},
        {"the cell of a write also when it was set before the field's type was asked",
         [&](TOrmel &D) {
             Cell(D, 14, 5);
             D.GetFieldStruct();
             D.SetValueOfFieldInteger(3);
             D.WriteTable();
         },
         "WriteTable TableNumber=14 RowNumber=1 FieldNumber=5 ValueOfFieldInteger=3 -> 0", QString()},
        {"a tag, refused outside a document",
         [](TOrmel &D) {
             D.SetTagNumber(1057);
             D.SetTagValueInt(4);
             D.SetTagType(0);
             D.FNSendTag();
         },
         "FNSendTag TagNumber=1057 TagType=0 TagValueInt=4 ", QString()},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        ResetVirtualRegisterForTest();
        {
            auto D = CreateOrmel();
            SetSerialConnection(*D, 3, 115200);
            SetAdminPassword(*D, BenchAdminPassword);
            C.Calls(*D);
        }
        const QStringList Calls = DriverCalls();
        ASSERT_FALSE(Calls.isEmpty());
        EXPECT_TRUE(Calls.last().contains(C.Shown)) << Calls.last().toStdString();
        if (!C.Hidden.isEmpty()) {
            for (const QString &Line : FileLines())
                EXPECT_FALSE(Line.contains(C.Hidden)) << Line.toStdString();
        }
        CloseSessionLog();
        QDir(Folder).removeRecursively();
        OpenSessionLog(Folder);
    }
}

// The register's clock read and set and the storage's validity end: the values a dispute turns on.
TEST_F(TSessionLog, TheClockAndTheStorageEnd)
{
    CreateAdminDriver();
    SetSerialConnection(*Driver, 3, 115200);
    Driver->SetDate(QDate(2026, 3, 1));
    Driver->SetTime(QTime(10, 0, 0));
    ASSERT_EQ(Driver->SetDateTime(), 0);
    ASSERT_EQ(Driver->ReadDateTime(), 0);
    const QDate Read = Driver->Date();
    const QTime ReadTime = Driver->Time();
    ASSERT_EQ(Driver->FNGetExpirationTime(), 0);
    const QStringList Calls = DriverCalls();
    ASSERT_GE(Calls.size(), 3);
    EXPECT_TRUE(Calls[Calls.size() - 3].startsWith(QStringLiteral("SetDateTime Date=2026-03-01 Time=10:00:00 ")))
        << Calls[Calls.size() - 3].toStdString();
    EXPECT_EQ(Calls[Calls.size() - 2], QStringLiteral("ReadDateTime -> 0 (Ошибок нет), N мс; Date=")
                                           + Read.toString(Qt::ISODate) + QStringLiteral(" Time=")
                                           + ReadTime.toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(Read, QDate(2026, 3, 1));
    EXPECT_EQ(Calls.last(), QStringLiteral("FNGetExpirationTime -> 0 (Ошибок нет), N мс; Date=")
                                + VirtualBench().FiscalStorage(Kkt1).ValidUntil.toString(Qt::ISODate));
}

// Each start writes a header line: who, where, when (with the UTC offset), which program, which
// process; its session id is on every line after it.
TEST_F(TSessionLog, HeaderAndSessionId)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(SessionLogId()).hasMatch())
        << SessionLogId().toStdString();
    const QString User = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString Rest = QStringLiteral(", Мастер 9.8.7.6, пользователь ") + User + QStringLiteral(", компьютер ")
                         + QSysInfo::machineHostName() + QStringLiteral(", процесс ")
                         + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(", сеанс ")
                         + SessionLogId();
    struct TCase
    {
        int OffsetSeconds;
        const char *Shown;
    };
    const TCase Cases[] = {
        {3 * 3600, "+03:00"}, {0, "+00:00"}, {-(5 * 3600 + 30 * 60), "-05:30"}, {12 * 3600 + 45 * 60, "+12:45"}};
    QStringList Expected;
    for (const TCase &Case : Cases) {
        const QDateTime When(QDate(2026, 3, 1), QTime(9, 14, 3), Qt::OffsetFromUTC, Case.OffsetSeconds);
        SetSessionLogClock([When] { return When; });
        LogSessionStart(QStringLiteral("Мастер 9.8.7.6"));
        Expected.append(QStringLiteral("[сеанс] начат 2026-03-01 09:14:03 ") + QLatin1String(Case.Shown) + Rest);
    }
    LogSession(QStringLiteral("[страница] первая"));
    Expected.append(QStringLiteral("[страница] первая"));
    EXPECT_EQ(Events(), Expected); // each line with this session's id
}

// Qt's own warnings and errors go into the log, and still where they went before.
TEST_F(TSessionLog, QtMessagesThroughOneHandler)
{
    static QStringList Before;
    Before.clear();
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &AMessage) { Before.append(AMessage); });
    InstallSessionLogMessageHandler();
    InstallSessionLogMessageHandler(); // twice is once
    const QLoggingCategory Category("wizard.test");
    qWarning("предупреждение\nв две строки");
    qCritical() << "ошибка" << 7;
    qCWarning(Category) << "из категории";
    qDebug() << "отладка";
    qInfo() << "сведения";
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(Events(), QStringList({"[Qt] предупреждение: предупреждение\\nв две строки", "[Qt] ошибка: ошибка 7",
                                     "[Qt] предупреждение (wizard.test): из категории"}));
    EXPECT_EQ(Before, QStringList({"предупреждение\nв две строки", "ошибка 7", "из категории", "отладка", "сведения"}));
}

TEST_F(TSessionLog, BufferedUntilFlushedOrLarge)
{
    LogSession(QStringLiteral("первая строка"));
    EXPECT_TRUE(FileLines().isEmpty());
    FlushSessionLog();
    EXPECT_EQ(FileLines().size(), 1);
    // A long run without a page change does not hold everything in memory.
    const QString Long(200, u'x');
    for (int I = 0; I < 1000; ++I)
        LogSession(Long);
    EXPECT_GT(FileLines().size(), 1);
    CloseSessionLog(); // writes the rest
    EXPECT_EQ(FileLines().size(), 1001);
    LogSession(QStringLiteral("после закрытия"));
    FlushSessionLog();
    EXPECT_EQ(FileLines().size(), 1001);
}

TEST_F(TSessionLog, OneFileADayAcrossMidnight)
{
    QDateTime Now(QDate(2026, 3, 1), QTime(23, 59, 59, 500));
    SetSessionLogClock([&Now] { return Now; });
    LogSession(QStringLiteral("до полуночи"));
    Now = Now.addMSecs(600);
    LogSession(QStringLiteral("после полуночи"));
    FlushSessionLog();
    EXPECT_EQ(FileLines(QStringLiteral("session-2026-03-01.log")),
              QStringList({"23:59:59.500 " + SessionLogId() + " до полуночи"}));
    EXPECT_EQ(FileLines(QStringLiteral("session-2026-03-02.log")),
              QStringList({"00:00:00.100 " + SessionLogId() + " после полуночи"}));
}

TEST_F(TSessionLog, OpeningKeepsTheLast30Days)
{
    CloseSessionLog();
    const QDate Today(2026, 3, 31);
    SetSessionLogClock([Today] { return QDateTime(Today, QTime(9, 0)); });
    const QStringList Kept = {SessionLogFileName(Today), SessionLogFileName(Today.addDays(-29)),
                              QStringLiteral("session-notes.log"), QStringLiteral("other.txt")};
    const QStringList Removed = {SessionLogFileName(Today.addDays(-30)), SessionLogFileName(Today.addDays(-400))};
    for (const QString &Name : Kept + Removed) {
        QFile File(QDir(Folder).filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    OpenSessionLog(Folder);
    QStringList Left = QDir(Folder).entryList(QDir::Files, QDir::Name);
    QStringList Expected = Kept;
    Expected.sort();
    EXPECT_EQ(Left, Expected);
}

TEST_F(TSessionLog, AFailedWriteStopsNothing)
{
    // A folder that cannot be made: its parent is a file.
    const QString Blocker = Dir.filePath(QStringLiteral("file"));
    {
        QFile File(Blocker);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    CloseSessionLog();
    OpenSessionLog(Blocker + QStringLiteral("/log"));
    EXPECT_TRUE(SessionLogError().startsWith(QStringLiteral("Не удается создать папку журнала")))
        << SessionLogError().toStdString();
    CreateDriver();
    SetSerialConnection(*Driver, 3, 115200);
    EXPECT_EQ(Driver->GetDeviceMetrics(), 0);
    EXPECT_NO_THROW(FlushSessionLog());
    EXPECT_FALSE(SessionLogError().isEmpty());
    // The next good folder is written again.
    CloseSessionLog();
    OpenSessionLog(Folder);
    LogSession(QStringLiteral("снова"));
    EXPECT_EQ(Lines().size(), 1);
    EXPECT_TRUE(SessionLogError().isEmpty());
}

// Search threads log through driver objects of their own while the user-interface thread logs
// its own events: no line is lost or mixed with another.
TEST_F(TSessionLog, ThreadsLogSideBySide)
{
    constexpr int Threads = 4;
    constexpr int Calls = 50;
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T) {
        Workers.emplace_back([] {
            auto D = CreateOrmel();
            SetSerialConnection(*D, 4, 115200); // an empty port: "no answer" at once on this bench scale
            for (int I = 0; I < Calls; ++I) {
                D->SetModelParamNumber(I);
                D->ReadModelParamValue();
            }
        });
    }
    for (int I = 0; I < Calls; ++I)
        LogSession(QStringLiteral("[страница] %1").arg(I));
    for (auto &W : Workers)
        W.join();
    const QStringList All = Lines();
    static const QRegularExpression Call(LinePrefix()
                                         + QStringLiteral(R"(\[драйвер \d+\] ReadModelParamValue ModelParamNumber=\d+)"
                                                          R"(( .*)? -> -?\d+ \(.*\), \d+ мс$)"));
    static const QRegularExpression Page(LinePrefix() + QStringLiteral(R"(\[страница\] \d+$)"));
    int CallLines = 0;
    int PageLines = 0;
    for (const QString &Line : All) {
        CallLines += Call.match(Line).hasMatch() ? 1 : 0;
        PageLines += Page.match(Line).hasMatch() ? 1 : 0;
    }
    EXPECT_EQ(CallLines, Threads * Calls);
    EXPECT_EQ(PageLines, Calls);
}

} // namespace
