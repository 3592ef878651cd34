// The program's command line: the parsed options, and the program itself answering them.
#include "core/CommandLine.h"
#include "core/Version.h"
#include "core/fmuMain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString Program = QStringLiteral("/usr/bin/FiscalWizard");
const QString Help = QStringLiteral("Справка: FiscalWizard --help");

TEST(CommandLine, OptionsAndRefusals)
{
    struct TCase
    {
        QStringList Arguments;
        TCommandLine::TAction Action;
        QString BenchFile;
        QString Text; // the beginning of the text
    };
    const TCase Cases[] = {
        {{}, TCommandLine::Run, {}, {}},
        {{QStringLiteral("--bench"), QStringLiteral("a b.json")}, TCommandLine::Run, QStringLiteral("a b.json"), {}},
        {{QStringLiteral("--bench=стенд.json")}, TCommandLine::Run, QStringLiteral("стенд.json"), {}},
        {{QStringLiteral("-bench"), QStringLiteral("x.json")}, TCommandLine::Run, QStringLiteral("x.json"), {}},
        {{QStringLiteral("--help")},
         TCommandLine::ShowHelp,
         {},
         QStringLiteral("Использование: FiscalWizard [параметры]\n")},
        {{QStringLiteral("-h"), QStringLiteral("--bench=x.json")},
         TCommandLine::ShowHelp,
         {},
         QStringLiteral("Использование:")},
        {{QStringLiteral("-?")}, TCommandLine::ShowHelp, {}, QStringLiteral("Использование:")},
        {{QStringLiteral("--version")}, TCommandLine::ShowVersion, {}, TfmMain::BaseCaption() + u'\n'},
        {{QStringLiteral("-v")},
         TCommandLine::ShowVersion,
         {},
         QStringLiteral("КАЛИНДОР: Мастер фискализации v" APP_VERSION)},
        {{QStringLiteral("--bench")},
         TCommandLine::Refuse,
         {},
         QStringLiteral("FiscalWizard: Не указан файл стенда: после --bench нужно имя файла\n") + Help},
        {{QStringLiteral("--bench=")},
         TCommandLine::Refuse,
         {},
         QStringLiteral("FiscalWizard: Не указан файл стенда: после --bench нужно имя файла\n") + Help},
        {{QStringLiteral("--verbose")},
         TCommandLine::Refuse,
         {},
         QStringLiteral("FiscalWizard: Неизвестный параметр командной строки: --verbose\n") + Help},
        {{QStringLiteral("-x"), QStringLiteral("--help")},
         TCommandLine::Refuse,
         {},
         QStringLiteral("FiscalWizard: Неизвестный параметр командной строки: -x\n") + Help},
        // A file name without --bench would silently start the default bench.
        {{QStringLiteral("bench.json")},
         TCommandLine::Refuse,
         {},
         QStringLiteral("FiscalWizard: Лишний аргумент командной строки: bench.json\n") + Help},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(u' ').toStdString());
        const TCommandLine Line = ParseCommandLine(QStringList{Program} + Case.Arguments);
        EXPECT_EQ(Line.Action, Case.Action);
        EXPECT_EQ(Line.BenchFile, Case.BenchFile);
        if (Case.Text.isEmpty()) {
            EXPECT_TRUE(Line.Text.isEmpty()) << Line.Text.toStdString();
        } else {
            EXPECT_TRUE(Line.Text.startsWith(Case.Text)) << Line.Text.toStdString();
        }
    }

    // Qt's own options are left to the application object: what remains is the program's.
    const QStringList Toolkit =
        WithoutToolkitOptions({Program, QStringLiteral("-platform"), QStringLiteral("offscreen"),
                               QStringLiteral("--bench"), QStringLiteral("b.json"), QStringLiteral("-style=fusion"),
                               QStringLiteral("-reverse"), QStringLiteral("--stylesheet"), QStringLiteral("s.qss"),
                               QStringLiteral("-x"), QStringLiteral("--"), QStringLiteral("-reverse")});
    EXPECT_EQ(Toolkit, QStringList({Program, QStringLiteral("--bench"), QStringLiteral("b.json"), QStringLiteral("-x"),
                                    QStringLiteral("--"), QStringLiteral("-reverse")}));

    // The help names every option with its Russian description.
    const QString HelpText = ParseCommandLine({Program, QStringLiteral("--help")}).Text;
    for (const char *Line : {"  -?, -h, --help", "  -v, --version", "  --bench <файл>"})
        EXPECT_TRUE(HelpText.contains(QString::fromUtf8(Line))) << Line;
    EXPECT_TRUE(HelpText.contains(QStringLiteral("Стенд виртуальных ККТ из файла JSON")));
    // And both places of Q9.ini: beside the program, then the user's configuration folder.
    const QStringList Places = ConfigFilePlaces(QStringLiteral("Q9.ini"));
    ASSERT_EQ(Places.size(), 2);
    EXPECT_TRUE(HelpText.contains(QStringLiteral("  Q9.ini  включает режим обмена файлами; ищется в этом порядке:\n"
                                                 "          ")
                                  + Places[0] + QStringLiteral("\n          ") + Places[1] + u'\n'))
        << HelpText.toStdString();
}

// The choice of the driver on the command line: the virtual register or a driver class, never both.
TEST(CommandLine, DriverOptions)
{
    struct TCase
    {
        QStringList Arguments;
        TCommandLine::TAction Action;
        bool Virtual;
        QString DriverClass;
        QString Text; // the beginning of the text
    };
    const QString Both = QStringLiteral("FiscalWizard: --driver-class нельзя указать вместе с --bench или --virtual\n");
    const QString NoClass =
        QStringLiteral("FiscalWizard: Не указан класс драйвера: после --driver-class нужно имя класса\n") + Help;
    const TCase Cases[] = {
        {{QStringLiteral("--virtual")}, TCommandLine::Run, true, {}, {}},
        {{QStringLiteral("-virtual")}, TCommandLine::Run, true, {}, {}},
        {{QStringLiteral("--driver-class"), QStringLiteral("Ormel.Drv")},
         TCommandLine::Run,
         false,
         QStringLiteral("Ormel.Drv"),
         {}},
        {{QStringLiteral("--driver-class={12345678-1234-1234-1234-123456789ABC}")},
         TCommandLine::Run,
         false,
         QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"),
         {}},
        {{QStringLiteral("--driver-class= Ormel.Drv ")}, TCommandLine::Run, false, QStringLiteral("Ormel.Drv"), {}},
        {{QStringLiteral("--driver-class")}, TCommandLine::Refuse, false, {}, NoClass},
        {{QStringLiteral("--driver-class=")}, TCommandLine::Refuse, false, {}, NoClass},
        {{QStringLiteral("--driver-class=  ")}, TCommandLine::Refuse, false, {}, NoClass},
        {{QStringLiteral("--driver-class=A"), QStringLiteral("--virtual")}, TCommandLine::Refuse, false, {}, Both},
        {{QStringLiteral("--bench=x.json"), QStringLiteral("--driver-class=A")}, TCommandLine::Refuse, false, {}, Both},
        // The bench file is still asked for by its own text.
        {{QStringLiteral("--driver-class=A"), QStringLiteral("--bench")},
         TCommandLine::Refuse,
         false,
         {},
         QStringLiteral("FiscalWizard: Не указан файл стенда: после --bench нужно имя файла\n")},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(u' ').toStdString());
        const TCommandLine Line = ParseCommandLine(QStringList{Program} + Case.Arguments);
        EXPECT_EQ(Line.Action, Case.Action);
        EXPECT_EQ(Line.Virtual, Case.Virtual);
        EXPECT_EQ(Line.DriverClass, Case.DriverClass);
        if (Case.Text.isEmpty()) {
            EXPECT_TRUE(Line.Text.isEmpty()) << Line.Text.toStdString();
        } else {
            EXPECT_TRUE(Line.Text.startsWith(Case.Text)) << Line.Text.toStdString();
        }
    }
    const QString HelpText = ParseCommandLine({Program, QStringLiteral("--help")}).Text;
    for (const char *Line : {"  --virtual ", "  --driver-class <класс>"})
        EXPECT_TRUE(HelpText.contains(QString::fromUtf8(Line))) << Line;
}

// The program answers on its standard streams with the exit code a console expects, before any
// window opens; help and version need no window system at all.
TEST(CommandLine, TheProgramAnswersAndEnds)
{
    struct TCase
    {
        QStringList Arguments;
        const char *Platform; // "none" makes a start of the window system fail
        int ExitCode;
        QString Out;
        QString Err;
    };
    const QString Version = TfmMain::BaseCaption() + u'\n';
    const TCase Cases[] = {
        {{QStringLiteral("--version")}, "none", 0, Version, {}},
        {{QStringLiteral("--help")}, "none", 0, QStringLiteral("Использование: FiscalWizard [параметры]\n"), {}},
        // Qt's own options are taken out by the application object first.
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--version")},
         "offscreen",
         0,
         Version,
         {}},
        {{QStringLiteral("--no-such-option")},
         "offscreen",
         1,
         {},
         QStringLiteral("FiscalWizard: Неизвестный параметр командной строки: --no-such-option\n")},
        // Without a display (under ssh): a refused line is said on the error output, code 1.
        {{QStringLiteral("-x")},
         "xcb",
         1,
         {},
         QStringLiteral("FiscalWizard: Неизвестный параметр командной строки: -x\n")},
        {{QStringLiteral("--bench")},
         "xcb",
         1,
         {},
         QStringLiteral("FiscalWizard: Не указан файл стенда: после --bench нужно имя файла\n")},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("stray")},
         "xcb",
         1,
         {},
         QStringLiteral("FiscalWizard: Лишний аргумент командной строки: stray\n")},
        {{QStringLiteral("--help")}, "xcb", 0, QStringLiteral("Использование: FiscalWizard [параметры]\n"), {}},
        // A good line that needs the window: that no display can be opened is said the same way.
        {{QStringLiteral("--bench"), QStringLiteral("/nonexistent/bench.json")},
         "xcb",
         1,
         {},
         QStringLiteral("FiscalWizard: не удается открыть окно программы: нет доступа к экрану")},
    };
    // A runtime directory of its own keeps Qt's note about a missing one off the error output.
    QTemporaryDir Runtime;
    ASSERT_TRUE(Runtime.isValid());
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(u' ').toStdString());
        QProcess Process;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(Case.Platform));
        Environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        // No display to open, and Qt's own note about that kept off the error output.
        Environment.remove(QStringLiteral("DISPLAY"));
        Environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        Environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
        Process.setProcessEnvironment(Environment);
        Process.start(QStringLiteral(WIZARD_PROGRAM), Case.Arguments);
        ASSERT_TRUE(Process.waitForFinished(60000));
        EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Process.exitCode(), Case.ExitCode);
        const QString Out = QString::fromUtf8(Process.readAllStandardOutput());
        const QString Err = QString::fromUtf8(Process.readAllStandardError());
        EXPECT_TRUE(Case.Out.isEmpty() ? Out.isEmpty() : Out.startsWith(Case.Out)) << Out.toStdString();
        EXPECT_TRUE(Case.Err.isEmpty() ? Err.isEmpty() : Err.startsWith(Case.Err)) << Err.toStdString();
    }
}
} // namespace
