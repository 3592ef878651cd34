// Start-up: the application object, the main window with every page, the message loop.
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "emulator/VirtualRegister.h"
#include "pages/PageList.h"

#include <cstdio>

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
    // The built-in virtual register is the driver; --bench FILE describes its bench.
    QString BenchError;
    if (!StartVirtualRegister(CommandLine.BenchFile, &BenchError)) {
        std::fprintf(stderr, "%s\n", BenchError.toLocal8Bit().constData());
        ShowErrorBox(BenchError);
        return 1;
    }
    int Result;
    {
        TfmMain MainWindow(WizardPageClasses());
        MainWindow.show();
        Result = App.exec();
    }
    if (!SaveVirtualRegister(&BenchError)) {
        std::fprintf(stderr, "%s\n", BenchError.toLocal8Bit().constData());
        ShowErrorBox(BenchError);
        return Result != 0 ? Result : 1;
    }
    return Result;
}
