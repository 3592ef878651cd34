// Start-up: the application object, the session log, the main window with every page, the
// message loop.
#include "base/ComponentModel.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "core/StartupReport.h"
#include "device/SessionLog.h"
#include "emulator/VirtualRegister.h"
#include "emulatorui/VirtualPropertiesDialog.h"
#include "pages/PageList.h"

#include <QDir>

#include <cstdio>

namespace {
int Fail(TApplication &AApp, const QString &AMessage)
{
    std::fprintf(stderr, "%s\n", AMessage.toLocal8Bit().constData());
    AApp.UseFormFonts();
    ShowErrorBox(AMessage);
    return 1;
}
} // namespace

int main(int argc, char **argv)
{
    // Help and version need no window system: a line without Qt's own options is answered
    // before the application object exists.
    const TCommandLine Early = ParseCommandLine(ProgramArguments(argc, argv));
    if (Early.Action == TCommandLine::ShowHelp || Early.Action == TCommandLine::ShowVersion)
        return ReportCommandLine(Early);
    InitializeComponentModel();
    // The font database is read aside while the log opens and the bench starts (no window yet).
    TApplication App(argc, argv, TApplication::TFormFonts::Later);
    // After the application object, which takes its own options (-platform, -style) out.
    const TCommandLine CommandLine = ParseCommandLine(App.arguments());
    if (CommandLine.Action != TCommandLine::Run) {
        App.UseFormFonts();
        return ReportCommandLine(CommandLine);
    }
    // The menu entry of the installed program (its icon follows the first frame, below).
    QGuiApplication::setDesktopFileName(QStringLiteral(APP_ID));
    App.CloseOnTerminationSignals();
    OpenSessionLog(DefaultSessionLogFolder());
    LogSession(QStringLiteral("[сеанс] начат: ") + TfmMain::BaseCaption());
    // The built-in virtual register is the driver; --bench FILE describes its bench.
    QString BenchError;
    if (!StartVirtualRegister(CommandLine.BenchFile, &BenchError)) {
        const int Result = Fail(App, BenchError);
        CloseSessionLog();
        return Result;
    }
    InstallVirtualPropertiesDialog();
    LogSession(QStringLiteral("[сеанс] виртуальная ККТ, ")
               + (VirtualBench().FileName().isEmpty()
                      ? QStringLiteral("стенд по умолчанию")
                      : QStringLiteral("стенд ") + QDir::toNativeSeparators(VirtualBench().FileName())));
    App.UseFormFonts();
    int Result;
    {
        TfmMain MainWindow(WizardPageClasses());
        // The window icon (its pictures handed to the window system) follows the first frame.
        MainWindow.RunBehindFirstFrame([] { QApplication::setWindowIcon(TfmMain::ProgramIcon()); });
        StartupReport::InstallIfRequested(&MainWindow, [&MainWindow] { return MainWindow.StartupDone(); });
        MainWindow.show();
        Result = App.exec();
    }
    if (!SaveVirtualRegister(&BenchError)) {
        const int Failed = Fail(App, BenchError);
        if (Result == 0)
            Result = Failed;
    }
    LogSession(QStringLiteral("[сеанс] окончен"));
    CloseSessionLog();
    return Result;
}
