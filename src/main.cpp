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
#include <QIcon>

#include <cstdio>

namespace {
int Fail(const QString &AMessage)
{
    std::fprintf(stderr, "%s\n", AMessage.toLocal8Bit().constData());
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
    TApplication App(argc, argv);
    // After the application object, which takes its own options (-platform, -style) out.
    const TCommandLine CommandLine = ParseCommandLine(App.arguments());
    if (CommandLine.Action != TCommandLine::Run)
        return ReportCommandLine(CommandLine);
    // The menu entry of the installed program (its icon follows the first frame, below).
    QGuiApplication::setDesktopFileName(QStringLiteral(APP_ID));
    App.CloseOnTerminationSignals();
    OpenSessionLog(DefaultSessionLogFolder());
    LogSession(QStringLiteral("[сеанс] начат: ") + TfmMain::BaseCaption());
    // The built-in virtual register is the driver; --bench FILE describes its bench.
    QString BenchError;
    if (!StartVirtualRegister(CommandLine.BenchFile, &BenchError)) {
        const int Result = Fail(BenchError);
        CloseSessionLog();
        return Result;
    }
    InstallVirtualPropertiesDialog();
    LogSession(QStringLiteral("[сеанс] виртуальная ККТ, ")
               + (VirtualBench().FileName().isEmpty()
                      ? QStringLiteral("стенд по умолчанию")
                      : QStringLiteral("стенд ") + QDir::toNativeSeparators(VirtualBench().FileName())));
    int Result;
    {
        TfmMain MainWindow(WizardPageClasses());
        // The theme's icon lookup takes long on an X server: the first frame does not wait for it.
        MainWindow.RunBehindFirstFrame([] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(APP_ID))); });
        StartupReport::InstallIfRequested(&MainWindow, [&MainWindow] { return MainWindow.StartupDone(); });
        MainWindow.show();
        Result = App.exec();
    }
    if (!SaveVirtualRegister(&BenchError)) {
        const int Failed = Fail(BenchError);
        if (Result == 0)
            Result = Failed;
    }
    LogSession(QStringLiteral("[сеанс] окончен"));
    CloseSessionLog();
    return Result;
}
