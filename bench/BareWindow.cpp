// The bare window StartupBenchmark measures the wizard against: a Qt main window of the
// wizard's size with one label, and nothing else, as a program of its own.
#include "core/StartupReport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    QMainWindow Window;
    Window.setCentralWidget(new QLabel(QStringLiteral("Мастер фискализации")));
    Window.resize(730, 458);
    StartupReport::InstallIfRequested(&Window);
    Window.show();
    return App.exec();
}
