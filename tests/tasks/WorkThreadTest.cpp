// The restartable background task: runs on a worker, completes on the UI thread, and every
// wait of the UI thread on the worker delivers that completion.
#include "support/Wait.h"

#include "base/Exceptions.h"
#include "tasks/WorkThread.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A one-shot gate that a worker waits at.
class TGate
{
public:
    void Open()
    {
        std::lock_guard Guard(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    // Waits until the gate is open or AStop says to give up; true when opened.
    bool Wait(const std::function<bool()> &AStop)
    {
        std::unique_lock Guard(FLock);
        while (!FOpen && !AStop())
            FChanged.wait_for(Guard, std::chrono::milliseconds(1));
        return FOpen;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

// What the workers of a task did, kept outside the task so that it outlives it.
struct TRecord
{
    TGate BeforeStart; // open unless a test closes it
    TGate Gate;
    std::atomic<int> Runs{0};
    std::atomic<int> Ended{0};
    std::atomic<bool> WorkerOnUIThread{false};
    std::mutex LogLock;
    QStringList Log;

    void Append(const QString &AEntry)
    {
        std::lock_guard Guard(LogLock);
        Log.append(AEntry);
    }
};

// A task that waits at the gate, noticing stop requests meanwhile.
class TGateTask : public TWorkThread
{
public:
    explicit TGateTask(TRecord &ARecord) : FRecord(ARecord) {}
    ~TGateTask() override { FreeThread(); }

protected:
    void DoExecute() override
    {
        const int Run = ++FRecord.Runs;
        FRecord.WorkerOnUIThread = QThread::currentThread() == qApp->thread();
        FRecord.Append(QStringLiteral("begin %1").arg(Run));
        FRecord.BeforeStart.Wait([] { return false; });
        State().Start(1);
        State().SetText(QStringLiteral("Работаю"));
        try {
            FRecord.Gate.Wait([this] {
                State().CheckStopFlag();
                return false;
            });
            State().StepProgress(1);
            State().SetSuccessText(QStringLiteral("Готово"));
            State().Success();
        } catch (const Exception &E) {
            State().Stop(E.Message(), false);
        }
        FRecord.Append(QStringLiteral("end %1").arg(Run));
        ++FRecord.Ended;
    }

private:
    TRecord &FRecord;
};

class WorkThreadTest : public testing::Test
{
protected:
    TRecord Record;
    std::unique_ptr<TGateTask> Task = std::make_unique<TGateTask>(Record);
    int Completions = 0;
    bool CompletedOnUIThread = false;
    bool StartedInCompletion = true;
    int EndedAtCompletion = -1;

    void SetUp() override
    {
        Record.BeforeStart.Open();
        Task->SetOnCompleted([this](QObject *ASender) {
            EXPECT_EQ(ASender, Task.get());
            ++Completions;
            CompletedOnUIThread = QThread::currentThread() == qApp->thread();
            StartedInCompletion = Task->Started();
            EndedAtCompletion = Record.Ended;
            Record.Append(QStringLiteral("completed"));
        });
    }
};

} // namespace

TEST_F(WorkThreadTest, RunsOnAWorkerAndCompletesOnTheUIThread)
{
    Record.Gate.Open();
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Completions == 1; }));
    EXPECT_FALSE(Record.WorkerOnUIThread);
    EXPECT_TRUE(CompletedOnUIThread);
    EXPECT_FALSE(StartedInCompletion);
    EXPECT_EQ(EndedAtCompletion, 1);
    EXPECT_TRUE(Task->State().Succeeded());
    EXPECT_EQ(Task->State().Text(), QStringLiteral("Готово"));
    EXPECT_EQ(Task->State().Percents(), 100);
}

TEST_F(WorkThreadTest, StopOnATaskNeverStartedDoesNothing)
{
    Task->State().SetText(QStringLiteral("Ждём"));
    Task->Stop();
    EXPECT_EQ(Completions, 0);
    EXPECT_EQ(Task->State().Text(), QStringLiteral("Ждём"));
    EXPECT_FALSE(Task->State().StopFlag());
    QCoreApplication::processEvents();
    EXPECT_EQ(Completions, 0);
}

TEST_F(WorkThreadTest, StopReturnsAfterTheWorkerEndedAndOnCompletedRan)
{
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Task->State().IsRunning(); }));
    Task->Stop();
    EXPECT_EQ(Record.Ended, 1);
    EXPECT_EQ(Completions, 1) << "OnCompleted has run by the time Stop returns";
    EXPECT_FALSE(Task->Started());
    EXPECT_FALSE(Task->State().Succeeded());
    // The worker noticed the stop and ended with the abort's text.
    EXPECT_EQ(Task->State().Text(), QStringLiteral("Операция отменена"));
    EXPECT_EQ(Task->State().FailedInfo(), QStringLiteral("Операция отменена"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Completions, 1) << "delivered once";
    Task->Stop();
    EXPECT_EQ(Completions, 1) << "a second stop finds nothing started";
}

TEST_F(WorkThreadTest, AStopBeforeTheWorkerStartsItsStateIsNotLost)
{
    TRecord Late;
    TGateTask LateTask(Late); // its worker holds before TTaskState::Start
    int LateCompletions = 0;
    LateTask.SetOnCompleted([&](QObject *) { ++LateCompletions; });
    LateTask.Execute();
    ASSERT_TRUE(WaitFor([&] { return LateTask.Started(); }));
    std::atomic<bool> Stopping{false};
    std::thread Opener([&] {
        while (!Stopping)
            std::this_thread::yield();
        Late.BeforeStart.Open();
    });
    Stopping = true;
    LateTask.Stop();
    Opener.join();
    EXPECT_EQ(LateCompletions, 1);
    EXPECT_EQ(Late.Ended, 1);
    EXPECT_EQ(LateTask.State().Text(), QStringLiteral("Операция отменена"));
    EXPECT_FALSE(LateTask.State().Succeeded());

    // The next run starts without the old request.
    Late.Gate.Open();
    LateTask.Execute();
    ASSERT_TRUE(WaitFor([&] { return LateCompletions == 2; }));
    EXPECT_TRUE(LateTask.State().Succeeded());
}

TEST_F(WorkThreadTest, ExecuteTwiceWaitsForTheFirstRunAndItsCompletion)
{
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Task->Started(); }));
    // Lets the first run go once the UI thread is on its way into the second Execute.
    std::atomic<bool> SecondCalled{false};
    std::thread Opener([&] {
        while (!SecondCalled)
            std::this_thread::yield();
        Record.Gate.Open();
    });
    SecondCalled = true;
    Task->Execute();
    Opener.join();
    ASSERT_TRUE(WaitFor([&] { return Completions == 2; }));
    std::lock_guard Guard(Record.LogLock);
    EXPECT_EQ(Record.Log,
              (QStringList{QStringLiteral("begin 1"), QStringLiteral("end 1"), QStringLiteral("completed"),
                           QStringLiteral("begin 2"), QStringLiteral("end 2"), QStringLiteral("completed")}));
}

TEST_F(WorkThreadTest, ARunCanBeRepeatedAfterAStop)
{
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Task->Started(); }));
    Task->Stop();
    ASSERT_EQ(Completions, 1);
    Record.Gate.Open();
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Completions == 2; }));
    EXPECT_TRUE(Task->State().Succeeded());
    EXPECT_FALSE(Task->State().UserCancelled());
    EXPECT_TRUE(Task->State().FailedInfo().isEmpty());
}

TEST_F(WorkThreadTest, DestroyingARunningTaskWaitsForItsWorker)
{
    Task->Execute();
    ASSERT_TRUE(WaitFor([&] { return Task->Started(); }));
    std::atomic<bool> Destroying{false};
    std::thread Opener([&] {
        while (!Destroying)
            std::this_thread::yield();
        Record.Gate.Open();
    });
    TWorkThread *Raw = Task.get();
    int EndedAtCompletionInDestructor = -1;
    Raw->SetOnCompleted([&](QObject *) { EndedAtCompletionInDestructor = Record.Ended; });
    Destroying = true;
    Task.reset();
    EXPECT_EQ(Record.Ended, 1) << "the worker ended before the task was gone";
    EXPECT_EQ(EndedAtCompletionInDestructor, 1);
    Opener.join();
}
