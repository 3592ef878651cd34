#include "core/Application.h"

#include "base/Exceptions.h"
#include "core/Dialogs.h"
#include "core/WaitCursor.h"
#include "device/DeviceWait.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <utility>

#ifdef _WIN32
#include <mutex>

#include <windows.h>
#else
#include <csignal>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
void CloseAllAndQuit()
{
    QApplication::closeAllWindows();
    QApplication::quit();
}

#ifdef _WIN32
// The console's control handler runs on a thread of its own: it asks the event loop to close the
// windows. After a close of the console, a logoff or a shutdown the system ends the process as
// soon as the handler returns, so it waits (a few seconds at most) for the program to finish.
std::mutex CloseTargetMutex;
QObject *CloseTarget = nullptr;
HANDLE ClosedEvent = nullptr;
constexpr DWORD ClosingWaitMs = 10000;

BOOL WINAPI OnConsoleControl(DWORD AEvent)
{
    {
        const std::lock_guard Lock(CloseTargetMutex);
        if (!CloseTarget)
            return FALSE;
        QMetaObject::invokeMethod(CloseTarget, &CloseAllAndQuit, Qt::QueuedConnection);
    }
    if (AEvent == CTRL_CLOSE_EVENT || AEvent == CTRL_LOGOFF_EVENT || AEvent == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(ClosedEvent, ClosingWaitMs);
    return TRUE;
}

// The font configuration is the system's own on Windows: nothing to load aside.
int &LoadFontConfigAside(int &argc)
{
    return argc;
}

void WaitForFontConfig() {}

bool FontConfigLoadingAside()
{
    return false;
}
#else
// The signal handler only writes a byte; the event loop reads it and closes the windows.
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char Byte = 1;
    [[maybe_unused]] const auto Written = ::write(SignalPipe[0], &Byte, 1);
}

// The system's font configuration loads on a thread of its own while the application object
// starts (the platform, the style), so that the first frame finds it loaded: reading it and the
// font caches is the largest part of what that frame waits for. The library is there when Qt's
// GUI module uses it, and its calls are safe on any thread. The thread starts on another
// processor than this one: a new thread otherwise waits on its creator's processor until the
// scheduler moves it, which is about as long as the application object takes to start.
pthread_t FontConfigLoader;
bool FontConfigLoading = false;

void *LoadFontConfig(void *AInit)
{
    reinterpret_cast<int (*)()>(AInit)();
    return nullptr;
}

int &LoadFontConfigAside(int &argc)
{
    void *Init = dlsym(RTLD_DEFAULT, "FcInit");
    cpu_set_t Others;
    CPU_ZERO(&Others);
    if (!Init || sched_getaffinity(0, sizeof Others, &Others) != 0)
        return argc;
    if (const int Here = sched_getcpu(); Here >= 0)
        CPU_CLR(Here, &Others);
    // On a single processor the thread would only take turns with this one.
    if (CPU_COUNT(&Others) == 0)
        return argc;
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    pthread_attr_setaffinity_np(&Attributes, sizeof Others, &Others);
    FontConfigLoading = pthread_create(&FontConfigLoader, &Attributes, LoadFontConfig, Init) == 0;
    pthread_attr_destroy(&Attributes);
    return argc;
}

void WaitForFontConfig()
{
    if (FontConfigLoading)
        pthread_join(FontConfigLoader, nullptr);
    FontConfigLoading = false;
}

bool FontConfigLoadingAside()
{
    return FontConfigLoading;
}
#endif

// The fonts the forms are designed in and the metric twins that stand in where they are missing.
const QList<std::pair<QString, QString>> &DesignFontTwins()
{
    static const QList<std::pair<QString, QString>> Twins = {
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")}};
    return Twins;
}

// The fonts SetFormFont holds back until the font configuration is loaded.
QList<std::pair<QPointer<QWidget>, QFont>> HeldFormFonts;

QFont DrawnFormFont(const QFont &ADesignFont)
{
    QFont Font = ADesignFont;
    Font.setFamily(FormFontFamily(ADesignFont.family()));
    return Font;
}
} // namespace

QString FormFontFamily(const QString &ADesignFamily)
{
    // Decided once, on the first call (the font database is read by then in any case).
    static const QHash<QString, QString> Drawn = [] {
        WaitForFontConfig();
        QHash<QString, QString> Result;
        const QStringList Installed = QFontDatabase::families();
        for (const auto &[Design, Twin] : DesignFontTwins())
            Result.insert(Design, Installed.contains(Design, Qt::CaseInsensitive)
                                          || !Installed.contains(Twin, Qt::CaseInsensitive)
                                      ? Design
                                      : Twin);
        return Result;
    }();
    return Drawn.value(ADesignFamily, ADesignFamily);
}

void SetFormFont(QWidget *AWidget, const QFont &ADesignFont)
{
    if (FontConfigLoadingAside())
        HeldFormFonts.append({AWidget, ADesignFont});
    else
        AWidget->setFont(DrawnFormFont(ADesignFont));
}

TApplication::TApplication(int &argc, char **argv, TFormFonts AFonts) : QApplication(LoadFontConfigAside(argc), argv)
{
    // Later only while the font configuration loads aside: otherwise there is nothing to wait for.
    if (AFonts == TFormFonts::Now || !FontConfigLoadingAside())
        SetFormFonts();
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
#ifdef _WIN32
    const std::lock_guard Lock(CloseTargetMutex);
    if (CloseTarget == this) {
        CloseTarget = nullptr;
        SetEvent(ClosedEvent);
    }
#endif
}

void TApplication::SetFormFonts()
{
    if (FFormFontsSet)
        return;
    FFormFontsSet = true;
    WaitForFontConfig();
    // The forms are designed in Tahoma 8 pt and Arial; the metric twins stand in where these
    // fonts are missing.
    for (const auto &[Design, Twin] : DesignFontTwins())
        QFont::insertSubstitution(Design, Twin);
    QFont Font(FormFontFamily(QStringLiteral("Tahoma")));
    Font.setPointSize(8);
    setFont(Font);
    for (const auto &[Widget, DesignFont] : std::exchange(HeldFormFonts, {}))
        if (Widget)
            Widget->setFont(DrawnFormFont(DesignFont));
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
#ifdef _WIN32
    const std::lock_guard Lock(CloseTargetMutex);
    if (CloseTarget)
        return;
    if (!ClosedEvent)
        ClosedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseTarget = this;
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
#else
    if (SignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *Notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    ConnectHandler(Notifier, &QSocketNotifier::activated, this, [] {
        char Byte;
        [[maybe_unused]] const auto Read = ::read(SignalPipe[1], &Byte, 1);
        CloseAllAndQuit();
    });
    struct sigaction Action = {};
    Action.sa_handler = OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(Signal, &Action, nullptr);
#endif
}
