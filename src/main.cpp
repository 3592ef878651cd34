// Start-up: the application object, the session log, the main window with every page, the
// message loop.
#include "base/ComponentModel.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/Dialogs.h"
#include "core/DriverChoice.h"
#include "core/Version.h"
#include "core/fmuMain.h"
#include "core/StartupReport.h"
#ifdef WIZARD_PRINT_LINKED
#include "print/LinkedPrintModule.h"
#endif
#include "device/ComOrmel.h"
#include "device/SessionLog.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualBenchWindow.h"
#include "emulatorui/VirtualPropertiesDialog.h"
#include "pages/PageList.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
#ifdef _WIN32
// A window program has no standard output unless its starter gave one (a pipe, a file): started
// from a console, the help, the refusals and the errors go to that console.
void UseStartingConsole()
{
    if (GetStdHandle(STD_ERROR_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}
#endif

int Fail(const QString &AMessage)
{
    std::fprintf(stderr, "%s\n", AMessage.toLocal8Bit().constData());
    ShowErrorBox(AMessage);
    return 1;
}

QtMessageHandler DefaultMessageHandler = nullptr;

// While the application object starts: Qt ends the program with abort when no window system can
// be opened (no display under ssh). That is said on the error output and ends with code 1.
void StartMessageHandler(QtMsgType AType, const QMessageLogContext &AContext, const QString &AMessage)
{
    if (AType != QtFatalMsg) {
        if (DefaultMessageHandler)
            DefaultMessageHandler(AType, AContext, AMessage);
        return;
    }
    std::fprintf(stderr, "%s: %s\n%s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
                 QStringLiteral("не удается открыть окно программы: нет доступа к экрану "
                                "(DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM)")
                     .toLocal8Bit()
                     .constData(),
                 AMessage.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}
} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    UseStartingConsole();
#endif
    // Help, version and a refused line need no window system: they are answered before the
    // application object exists, also where no display can be opened.
    if (ParseCommandLine(WithoutToolkitOptions(ProgramArguments(argc, argv))).Action != TCommandLine::Run) {
        // The help names the places of the settings files: they need the program's name and folder.
        QCoreApplication Console(argc, argv);
        return ReportCommandLine(ParseCommandLine(WithoutToolkitOptions(Console.arguments())));
    }
    InitializeComponentModel();
    DefaultMessageHandler = qInstallMessageHandler(StartMessageHandler);
    // The forms' fonts are set just before the first window shows: what comes first (the session
    // log, the bench, building the window) runs while the font configuration loads.
    TApplication App(argc, argv, TApplication::TFormFonts::Later);
    qInstallMessageHandler(DefaultMessageHandler);
#ifdef WIZARD_PRINT_LINKED
    LinkPrintModule();
#endif
    // After the application object, which takes its own options (-platform, -style) out.
    const TCommandLine CommandLine = ParseCommandLine(App.arguments());
    if (CommandLine.Action != TCommandLine::Run) {
        App.SetFormFonts();
        return ReportCommandLine(CommandLine);
    }
    // The menu entry of the installed program (its icon follows the first frame, below).
    QGuiApplication::setDesktopFileName(QStringLiteral(APP_ID));
    App.CloseOnTerminationSignals();
    OpenSessionLog(DefaultSessionLogFolder());
    InstallSessionLogMessageHandler();
    LogSessionStart(TfmMain::BaseCaption());
    // The virtual register (--bench FILE describes its bench) or the installed driver: chosen once.
    const TDriverChoice Choice = ChooseDriver(CommandLine, PlatformHasInstalledDriver, FindConfigFile(DriverIniName));
    QString BenchError;
    if (Choice.Kind == TDriverChoice::VirtualRegister) {
        if (!StartVirtualRegister(CommandLine.BenchFile, &BenchError)) {
            App.SetFormFonts();
            const int Result = Fail(BenchError);
            CloseSessionLog();
            return Result;
        }
        InstallVirtualPropertiesDialog();
        LogSession(QStringLiteral("[сеанс] виртуальная ККТ, ")
                   + (VirtualBench().FileName().isEmpty()
                          ? QStringLiteral("стенд по умолчанию")
                          : QStringLiteral("стенд ")
                                + SessionLogOneLine(QDir::toNativeSeparators(VirtualBench().FileName()))));
    } else {
        // Without a class the first page says that the driver is not installed.
        SetOrmelFactory(ComOrmelFactory(CreateSystemDispatchObject, Choice.ClassName));
        LogSession(Choice.ClassName.isEmpty() ? QStringLiteral("[сеанс] драйвер ФР: класс не задан")
                                              : QStringLiteral("[сеанс] драйвер ФР: класс ") + Choice.ClassName
                                                    + QStringLiteral(" (") + Choice.Origin + u')');
    }
    int Result;
    {
        // Built while the font configuration may still load: the first page places its controls
        // by design and measures no text; the fonts reach every widget before the window shows.
        TfmMain MainWindow(WizardPageClasses());
        App.SetFormFonts();
        // The theme's icon lookup takes long on an X server: the first frame does not wait for it.
        MainWindow.RunBehindFirstFrame([] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(APP_ID))); });
        StartupReport::InstallIfRequested(&MainWindow, [&MainWindow] {
            return MainWindow.StartupDone() && (!VirtualBenchWindow() || VirtualBenchWindow()->AllRowsShown());
        });
        MainWindow.show();
        // On the virtual register the simulated registers stand beside the wizard in a window of
        // their own, shown once the wizard's first frame is there, its rows one by one.
        if (Choice.Kind == TDriverChoice::VirtualRegister)
            MainWindow.RunBehindFirstFrame(
                [&MainWindow] { OpenVirtualBenchWindow(&MainWindow, TBenchRows::OnePerTurn); });
        Result = App.exec();
    }
    if (Choice.Kind == TDriverChoice::VirtualRegister && !SaveVirtualRegister(&BenchError)) {
        const int Failed = Fail(BenchError);
        if (Result == 0)
            Result = Failed;
    }
    LogSession(QStringLiteral("[сеанс] окончен"));
    CloseSessionLog();
    return Result;
}
