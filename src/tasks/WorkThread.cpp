#include "tasks/WorkThread.h"

TWorkThread::TWorkThread() : FState(std::make_unique<TTaskState>()) {}

TWorkThread::~TWorkThread()
{
    FreeThread();
}

void TWorkThread::FreeThread()
{
    // Taken out first: what runs during the wait (the completion) may start a new run.
    if (std::unique_ptr<TNotifyThread> Thread = std::move(FThread)) {
        Thread->Terminate();
        Thread->WaitFor();
    }
}

void TWorkThread::Execute()
{
    FreeThread();
    State().SetStopPending(false);
    FThread = std::make_unique<TNotifyThread>([this](QObject *) { Run(); });
    FThread->SetOnTerminate([this](QObject *) { Completion(); });
    FThread->Start();
}

void TWorkThread::Run()
{
    FStarted = true;
    DoExecute();
}

void TWorkThread::Completion()
{
    FStarted = false;
    if (FOnCompleted)
        FOnCompleted(this);
}

void TWorkThread::DoExecute() {}

void TWorkThread::Cancel()
{
    State().SetText(QStringLiteral("Операция отменяется..."));
    if (FThread)
        FThread->WaitFor();
}

void TWorkThread::Stop()
{
    if (!Started())
        return;
    State().SetStopPending(true);
    State().Stop(QStringLiteral("Операция прервана"), false);
    Cancel();
    if (FThread) {
        FThread->Terminate();
        FThread->WaitFor();
    }
}
