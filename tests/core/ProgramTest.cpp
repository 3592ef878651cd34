// The program itself, started as the menu entry starts it: the session log in the user's data
// folder from the first page on, and an end by a termination signal that closes the windows
// the ordinary way, so the log is complete.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/fmuMain.h"
#include "support/PageTestUtils.h"

namespace {
// One start of the program as the menu entry starts it, with the user's data (and configuration,
// when given) in folders of the test's own, ended by SIGTERM once its first log file is there.
struct TProgramRun
{
    bool Written = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    qint64 Pid = 0;
    QStringList Lines; // the log's lines as written
    QStringList Texts; // the log's lines after their time stamps and session ids
};

TProgramRun RunUntilLogged(const QStringList &AArguments, const QString &AData, const QString &AConfig = QString())
{
    TProgramRun Run;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), AData);
    if (!AConfig.isEmpty())
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), AConfig);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess Program;
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(WIZARD_PROGRAM), AArguments);
    if (!Program.waitForStarted(30000)) {
        ADD_FAILURE() << "the program did not start";
        return Run;
    }
    // The first page change writes the log.
    const QDir LogDir(QDir(AData).filePath(QStringLiteral("FiscalWizard/log")));
    auto LogFiles = [&] { return LogDir.entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name); };
    Run.Written = WaitFor([&] { return !LogFiles().isEmpty(); }, 30000);
    Run.Pid = Program.processId();
    Program.terminate();
    if (!Program.waitForFinished(30000)) {
        ADD_FAILURE() << "the program did not end";
        return Run;
    }
    Run.Status = Program.exitStatus();
    Run.ExitCode = Program.exitCode();
    for (const QString &Name : LogFiles()) {
        QFile File(LogDir.filePath(Name));
        if (!File.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << Name.toStdString();
        for (const QString &Line : QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            Run.Lines.append(Line);
            Run.Texts.append(Line.mid(22)); // after the time stamp and the session id
        }
    }
    return Run;
}
} // namespace

TEST(TProgram, StartsOnTheVirtualRegisterAndEndsOnSIGTERMWithTheLogWritten)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    const TProgramRun Run = RunUntilLogged({}, Data.path());
    ASSERT_TRUE(Run.Written);
    EXPECT_EQ(Run.Status, QProcess::NormalExit);
    EXPECT_EQ(Run.ExitCode, 0);
    const QStringList &Lines = Run.Lines;
    const QStringList &Texts = Run.Texts;
    ASSERT_GE(Lines.size(), 5) << Lines.join(u'\n').toStdString();
    // The header names the session; every line carries its id after the time stamp.
    static const QRegularExpression Header(QStringLiteral(
        R"(^\d\d:\d\d:\d\d\.\d{3} ([0-9a-f]{8}) \[сеанс\] начат \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d, (.*), )"
        R"(пользователь \S+, компьютер \S+, процесс (\d+), сеанс ([0-9a-f]{8})$)"));
    const QRegularExpressionMatch M = Header.match(Lines[0]);
    ASSERT_TRUE(M.hasMatch()) << Lines[0].toStdString();
    EXPECT_EQ(M.captured(2), TfmMain::BaseCaption());
    EXPECT_EQ(M.captured(3).toLongLong(), Run.Pid);
    EXPECT_EQ(M.captured(4), M.captured(1));
    for (const QString &Line : Lines)
        EXPECT_EQ(Line.mid(13, 9), M.captured(1) + u' ') << Line.toStdString();
    EXPECT_EQ(Texts[1], QStringLiteral("[сеанс] виртуальная ККТ, стенд по умолчанию"));
    EXPECT_EQ(Texts[2], QStringLiteral("[страница] Подключите устройство (TfmConnectDevice)"));
    EXPECT_TRUE(Texts.contains(QStringLiteral("[драйвер 1] создан, версия драйвера 4.13.0.594")));
    EXPECT_EQ(Texts.last(), QStringLiteral("[сеанс] окончен"));
}

// Started with a driver class, the program goes to the installed driver, which this platform does
// not have: the first page comes up with the reason in the log, nothing falls back to the virtual
// register. A driver.ini alone leaves the virtual register the default here.
TEST(TProgram, ADriverClassLeadsToTheInstalledDriverAndADriverIniAloneDoesNot)
{
    struct TCase
    {
        const char *Name;
        QStringList Arguments;
        QStringList Expected; // lines the log has, in this order
    } const Cases[] = {
        {"--driver-class",
         {QStringLiteral("--driver-class=Vendor.Drv")},
         {QStringLiteral("[сеанс] драйвер ФР: класс Vendor.Drv (--driver-class)"),
          QStringLiteral("[страница] Подключите устройство (TfmConnectDevice)"),
          QStringLiteral("[драйвер] Объект драйвера Vendor.Drv не создан: в этой системе нет COM, драйвер ФР работает "
                         "только в Windows")}},
        {"driver.ini only", {}, {QStringLiteral("[сеанс] виртуальная ККТ, стенд по умолчанию")}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Data;
        QTemporaryDir Config;
        ASSERT_TRUE(Data.isValid() && Config.isValid());
        ASSERT_TRUE(QDir(Config.path()).mkpath(QStringLiteral("FiscalWizard")));
        QFile Ini(QDir(Config.path()).filePath(QStringLiteral("FiscalWizard/driver.ini")));
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
        Ini.write("[Driver]\nClass=Other.Drv\n");
        Ini.close();
        const TProgramRun Run = RunUntilLogged(Case.Arguments, Data.path(), Config.path());
        ASSERT_TRUE(Run.Written);
        EXPECT_EQ(Run.ExitCode, 0);
        const QStringList &Texts = Run.Texts;
        qsizetype From = 0;
        for (const QString &Line : Case.Expected) {
            From = Texts.indexOf(Line, From);
            EXPECT_GE(From, 0) << Line.toStdString() << "\n" << Texts.join(u'\n').toStdString();
            if (From < 0)
                break;
        }
        EXPECT_FALSE(Texts.join(u'\n').contains(QStringLiteral("Other.Drv")));
        EXPECT_EQ(Texts.contains(QStringLiteral("[сеанс] виртуальная ККТ, стенд по умолчанию")),
                  Case.Arguments.isEmpty())
            << "no fall back to the virtual register";
    }
}
