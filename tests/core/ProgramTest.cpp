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

TEST(TProgram, StartsOnTheVirtualRegisterAndEndsOnSIGTERMWithTheLogWritten)
{
    QTemporaryDir Data;
    ASSERT_TRUE(Data.isValid());
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess Program;
    Program.setProcessEnvironment(Env);
    Program.start(QStringLiteral(WIZARD_PROGRAM), {});
    ASSERT_TRUE(Program.waitForStarted(30000));

    // The first page change writes the log.
    const QDir LogDir(QDir(Data.path()).filePath(QStringLiteral("FiscalWizard/log")));
    auto LogFiles = [&] { return LogDir.entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name); };
    const bool Written = WaitFor([&] { return !LogFiles().isEmpty(); }, 30000);
    const qint64 Pid = Program.processId();
    Program.terminate();
    ASSERT_TRUE(Program.waitForFinished(30000));
    ASSERT_TRUE(Written) << LogDir.path().toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0);

    QStringList Lines;
    for (const QString &Name : LogFiles()) {
        QFile File(LogDir.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        Lines += QString::fromUtf8(File.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    ASSERT_GE(Lines.size(), 5) << Lines.join(u'\n').toStdString();
    // The header names the session; every line carries its id after the time stamp.
    static const QRegularExpression Header(QStringLiteral(
        R"(^\d\d:\d\d:\d\d\.\d{3} ([0-9a-f]{8}) \[сеанс\] начат \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d, (.*), )"
        R"(пользователь \S+, компьютер \S+, процесс (\d+), сеанс ([0-9a-f]{8})$)"));
    const QRegularExpressionMatch M = Header.match(Lines[0]);
    ASSERT_TRUE(M.hasMatch()) << Lines[0].toStdString();
    EXPECT_EQ(M.captured(2), TfmMain::BaseCaption());
    EXPECT_EQ(M.captured(3).toLongLong(), Pid);
    EXPECT_EQ(M.captured(4), M.captured(1));
    QStringList Texts;
    for (const QString &Line : std::as_const(Lines)) {
        EXPECT_EQ(Line.mid(13, 9), M.captured(1) + u' ') << Line.toStdString();
        Texts.append(Line.mid(22));
    }
    EXPECT_EQ(Texts[1], QStringLiteral("[сеанс] виртуальная ККТ, стенд по умолчанию"));
    EXPECT_EQ(Texts[2], QStringLiteral("[страница] Подключите устройство (TfmConnectDevice)"));
    EXPECT_TRUE(Texts.contains(QStringLiteral("[драйвер 1] создан, версия драйвера 4.13.0.594")));
    EXPECT_EQ(Texts.last(), QStringLiteral("[сеанс] окончен"));
}
