#include "core/Application.h"

#include "base/Exceptions.h"
#include "core/Dialogs.h"
#include "core/WaitCursor.h"
#include "device/DeviceWait.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The signal handler only writes a byte; the event loop reads it and closes the windows.
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char Byte = 1;
    [[maybe_unused]] const auto Written = ::write(SignalPipe[0], &Byte, 1);
}
} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The forms are designed in Tahoma 8 pt and Arial; the metric twins stand in where these
    // fonts are missing.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    setFont(Font);
    // Dates in the reports and on the pages follow the user's locale; a system without one
    // (the C locale) gets the Russian formats the program's texts are written for.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The program speaks Russian whatever the user's locale, and so do Qt's standard dialogs,
    // buttons and menus (Debian's qt6-translations-l10n). Without the file they stay English.
    if (FQtTranslator.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&FQtTranslator);
    // The wizard's driver calls are synchronous: a long one shows the wait cursor.
    SetDeviceWaitHandler([](bool AWaiting) {
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        SetWaitCursor(AWaiting);
    });
}

TApplication::~TApplication()
{
    SetDeviceWaitHandler(nullptr);
}

bool TApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    // The last resort: the handlers catch at their own boundary (ConnectHandler, CallHandler).
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        ShowCaughtException();
    }
    return true;
}

void TApplication::CloseOnTerminationSignals()
{
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *Notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    ConnectHandler(Notifier, &QSocketNotifier::activated, this, [] {
        char Byte;
        [[maybe_unused]] const auto Read = ::read(SignalPipe[1], &Byte, 1);
        closeAllWindows();
        quit();
    });
    struct sigaction Action = {};
    Action.sa_handler = OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(Signal, &Action, nullptr);
}
