// Start-up: the application object, the main window with every page, the message loop.
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "emulator/VirtualRegister.h"
#include "pages/PageList.h"

#include <cstdio>

int main(int argc, char **argv)
{
    InitializeComponentModel();
    TApplication App(argc, argv);
    // The built-in virtual register is the driver; --bench FILE describes its bench.
    QString BenchError;
    if (!StartVirtualRegister(App.arguments(), &BenchError)) {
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
