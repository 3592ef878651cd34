#pragma once
// An operating-system thread whose body is a handler given at creation. The thread is created
// suspended: it runs once Start is called. The object outlives its thread; the owner frees it.
// The object itself belongs to the thread that created it (the UI thread): OnTerminate is
// delivered there, and Start, WaitFor and the destructor are called there.

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// An event handler: the routine and whatever it is bound to, called with the sender.
using TNotifyEvent = std::function<void(QObject *ASender)>;

class TNotifyThread : public QObject
{
    Q_OBJECT
public:
    explicit TNotifyThread(TNotifyEvent AOnExecute);
    // Asks the thread to terminate and waits until it has ended (see WaitFor).
    ~TNotifyThread() override;

    // Called on the creating thread once the body has returned; set it before Start.
    void SetOnTerminate(TNotifyEvent AValue) { FOnTerminate = std::move(AValue); }

    void Start();
    // A stop request: sets Terminated; the body decides when to look at it.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool Finished() const { return FFinished.load(); }

    // Waits until the body has returned and OnTerminate has run. On the thread that runs the
    // application's event loop the wait keeps delivering what other threads post there
    // (without user input), so that no completion posted to it can deadlock the wait.
    void WaitFor();

    // What escaped the body, if anything; the thread ended there. Read it after WaitFor.
    std::exception_ptr FatalException() const { return FFatalException; }

private:
    Q_INVOKABLE void DoTerminate();
    void Run();

    TNotifyEvent FOnExecute;
    TNotifyEvent FOnTerminate;
    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    bool FTerminateDone = false;
    std::mutex FLock;
    std::condition_variable FFinishedChanged;
    std::exception_ptr FFatalException;
};
