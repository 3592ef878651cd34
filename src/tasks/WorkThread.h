#pragma once
// The base of a restartable background task. It owns one TTaskState for its whole life and a
// fresh worker thread for every run; a concrete task overrides DoExecute (the work, on the
// worker) and Cancel. The task object lives on the UI thread: Execute, Stop and the
// destructor are called there, and OnCompleted is always called there.

#include "tasks/NotifyThread.h"
#include "tasks/TaskState.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class TWorkThread : public QObject
{
    Q_OBJECT
public:
    TWorkThread();
    // Waits for a running worker to end (its completion, and OnCompleted, run meanwhile).
    ~TWorkThread() override;

    QString Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }
    // The worker of the current run has entered its body and its completion has not run yet.
    bool Started() const { return FStarted.load(); }
    TTaskState &State() { return *FState; }
    const TTaskState &State() const { return *FState; }
    const TNotifyEvent &OnCompleted() const { return FOnCompleted; }
    void SetOnCompleted(TNotifyEvent AValue) { FOnCompleted = std::move(AValue); }

    // Starts a new run on a new worker, after the previous run has ended. Returns at once.
    virtual void Execute();
    // Stops a started run and returns after its completion: the worker has ended and
    // OnCompleted has run. Does nothing while Started is false.
    void Stop();

protected:
    // The work; runs on the worker thread.
    virtual void DoExecute();
    // Shows "Операция отменяется..." and waits until the worker has ended.
    virtual void Cancel();
    // Frees the thread object of the last run, waiting for the worker first. A concrete
    // task calls it from its destructor, so that the worker never runs against a half
    // destroyed object; the base destructor calls it too.
    void FreeThread();

private:
    void Run();
    void Completion();

    std::atomic<bool> FStarted{false};
    std::unique_ptr<TNotifyThread> FThread;
    TNotifyEvent FOnCompleted;
    std::unique_ptr<TTaskState> FState;
    QString FName;
};
