#include "tasks/NotifyThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

TNotifyThread::TNotifyThread(TNotifyEvent AOnExecute) : FOnExecute(std::move(AOnExecute)) {}

TNotifyThread::~TNotifyThread()
{
    Terminate();
    WaitFor();
}

void TNotifyThread::Start()
{
    if (!FThread.joinable() && !FFinished)
        FThread = std::thread([this] { Run(); });
}

void TNotifyThread::Run()
{
    // The body catches nothing of its own; what escapes it stays with the thread object
    // instead of ending the program.
    try {
        if (FOnExecute)
            FOnExecute(this);
    } catch (...) {
        FFatalException = std::current_exception();
    }
    {
        std::lock_guard Guard(FLock);
        FFinished = true;
    }
    FFinishedChanged.notify_all();
    // Queued by name, so that the call is made entirely on the receiving side; a pending call
    // is dropped with the object.
    QMetaObject::invokeMethod(this, "DoTerminate", Qt::QueuedConnection);
}

void TNotifyThread::DoTerminate()
{
    if (FTerminateDone)
        return;
    FTerminateDone = true;
    // The body has returned; the join only waits for the thread's last instructions.
    FThread.join();
    if (FOnTerminate)
        FOnTerminate(this);
}

void TNotifyThread::WaitFor()
{
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id())
        return;
    auto App = QCoreApplication::instance();
    const bool OnEventThread = App && App->thread() == QThread::currentThread();
    std::unique_lock Guard(FLock);
    while (!FFinished) {
        if (OnEventThread) {
            Guard.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            Guard.lock();
            FFinishedChanged.wait_for(Guard, std::chrono::milliseconds(5), [this] { return FFinished.load(); });
        } else {
            FFinishedChanged.wait(Guard, [this] { return FFinished.load(); });
        }
    }
    Guard.unlock();
    DoTerminate();
}
