// Start-up: the application object, the main window with every page, the message loop.
#include "core/Application.h"
#include "core/fmuMain.h"
#include "pages/PageList.h"

int main(int argc, char **argv)
{
    InitializeComponentModel();
    TApplication App(argc, argv);
    TfmMain MainWindow(WizardPageClasses());
    MainWindow.show();
    return App.exec();
}
