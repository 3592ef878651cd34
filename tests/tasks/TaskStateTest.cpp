// The task state: its stops and texts, and the progress arithmetic on a clock the test sets.
#include "tasks/TaskState.h"
#include "base/Exceptions.h"
#include "device/DeviceClock.h"

#include <gtest/gtest.h>

namespace {

// A device clock that moves only when the test moves it.
struct TManualClock
{
    qint64 Now = 0;
};

class TaskStateTest : public testing::Test
{
protected:
    TManualClock Clock;
    TTaskState State;
    void SetUp() override
    {
        SetDeviceClock([this] { return Clock.Now; }, [this](int AMs) { Clock.Now += AMs; });
    }
    void TearDown() override { SetDeviceClock(nullptr, nullptr); }
};

} // namespace

TEST_F(TaskStateTest, NewStateIsIdleAndEmpty)
{
    EXPECT_FALSE(State.IsRunning());
    EXPECT_FALSE(State.Completed());
    EXPECT_FALSE(State.Succeeded());
    EXPECT_FALSE(State.StopFlag());
    EXPECT_FALSE(State.UserCancelled());
    EXPECT_EQ(State.ItemCount(), 0);
    EXPECT_EQ(State.Percents(), 0);
    EXPECT_EQ(State.TimeRemain(), 0u);
    EXPECT_TRUE(State.Text().isEmpty());
    EXPECT_TRUE(State.FailedInfo().isEmpty());
    EXPECT_FALSE(State.StartTime().isValid());
    EXPECT_NO_THROW(State.CheckStopFlag());
}

TEST_F(TaskStateTest, Percents)
{
    struct
    {
        int Done, Count, Expected;
    } const Cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {1, -1, 0},
        {1, 2, 50},
        {1, 3, 33},
        {2, 3, 66},
        {3, 3, 100},
        {0, 7, 0},
        // The product is a 32-bit one and wraps: 21474837 * 100 is just past 2^31.
        {21474837, 21474837 * 2, -49},
    };
    for (const auto &Case : Cases) {
        State.Start(Case.Count);
        State.UpdateItemNumber(Case.Done);
        EXPECT_EQ(State.Percents(), Case.Expected) << Case.Done << " of " << Case.Count;
    }
}

TEST_F(TaskStateTest, TimeElapsedAndRemainWrapAroundTheCounter)
{
    Clock.Now = 0x7FFFFF000LL; // 4096 ms before the 32-bit counter wraps
    State.Start(4);
    EXPECT_EQ(State.TickCount(), 0xFFFFF000u);
    Clock.Now = 0x800000388LL; // 5000 ms later, past the wrap
    EXPECT_EQ(State.TimeElapsed(), 5000u);
    EXPECT_EQ(State.TimeRemain(), 0u) << "no step done yet";
    State.StepProgress(1); // a quarter in 5 s: 15 s to go
    EXPECT_EQ(State.TimeRemain(), 15000u);
    State.StepProgress(2);
    EXPECT_EQ(State.TimeRemain(), 1666u) << "trunc(5000 * 100 / 75) - 5000";
    State.StepProgress(1);
    EXPECT_EQ(State.TimeRemain(), 0u);
    State.StepProgress(1);
    EXPECT_EQ(State.TimeRemain(), 0u) << "more steps than planned leave nothing to go";
    State.Stop(QStringLiteral("Готово"), true);
    EXPECT_EQ(State.TimeRemain(), 0u) << "not running";

    State.Start(3);
    State.UpdateTickCount(100);
    Clock.Now = 50; // a start tick after now: the difference is taken modulo 2^32
    EXPECT_EQ(State.TimeElapsed(), 0xFFFFFFCEu);
}

TEST_F(TaskStateTest, DataSpeedCountsWholeSeconds)
{
    Clock.Now = 1000;
    State.Start(0);
    State.UpdateDataSize(500);
    EXPECT_EQ(State.DataSize(), 500);
    EXPECT_EQ(State.DataSpeed(), 0) << "less than a second: the speed keeps its value";
    Clock.Now += 2999;
    State.UpdateDataSize(1000);
    EXPECT_EQ(State.DataSpeed(), 750) << "1500 bytes in 2 whole seconds";
    Clock.Now += 1;
    State.UpdateDataSize(-300);
    EXPECT_EQ(State.DataSpeed(), 400);
    State.Start(0);
    EXPECT_EQ(State.DataSize(), 0);
    EXPECT_EQ(State.DataSpeed(), 0);
}

TEST_F(TaskStateTest, StopsSetTheirTextsAndFailedInfo)
{
    State.Start(2);
    State.Stop(QStringLiteral("Готово"), true);
    EXPECT_EQ(State.Text(), QStringLiteral("Готово"));
    EXPECT_TRUE(State.Succeeded());
    EXPECT_TRUE(State.Completed());
    EXPECT_FALSE(State.IsRunning());
    EXPECT_TRUE(State.FailedInfo().isEmpty()) << "a successful stop leaves FailedInfo";

    State.Stop(QStringLiteral("Сбой связи"), false);
    EXPECT_FALSE(State.Succeeded());
    EXPECT_EQ(State.FailedInfo(), QStringLiteral("Сбой связи"));
    State.Stop(QStringLiteral("Снова готово"), true);
    EXPECT_EQ(State.FailedInfo(), QStringLiteral("Сбой связи")) << "unchanged by a success";

    State.Fail(QStringLiteral("Нет бумаги"));
    EXPECT_EQ(State.Text(), QStringLiteral("Ошибка"));
    EXPECT_EQ(State.FailedInfo(), QStringLiteral("Нет бумаги"));
    EXPECT_FALSE(State.UserCancelled());

    State.UserCancel();
    EXPECT_EQ(State.Text(), QStringLiteral("Операция отменена"));
    EXPECT_EQ(State.FailedInfo(), QStringLiteral("Операция отменена пользователем"));
    EXPECT_TRUE(State.UserCancelled());
    EXPECT_FALSE(State.Succeeded());

    State.SetSuccessText(QStringLiteral("Связь есть"));
    State.Success();
    EXPECT_EQ(State.Text(), QStringLiteral("Связь есть"));
    EXPECT_TRUE(State.Succeeded());
}

TEST_F(TaskStateTest, EveryStopSetsTheStopFlagAndResetClearsOnlyIt)
{
    State.Start(1);
    EXPECT_NO_THROW(State.CheckStopFlag());
    State.SetSuccessText(QStringLiteral("Готово"));
    State.Success();
    try {
        State.CheckStopFlag();
        FAIL() << "no abort after a success";
    } catch (const EAbort &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Операция отменена"));
    }
    State.Reset();
    EXPECT_NO_THROW(State.CheckStopFlag());
    EXPECT_TRUE(State.Completed());
    EXPECT_TRUE(State.Succeeded());
    EXPECT_EQ(State.Text(), QStringLiteral("Готово"));
}

TEST_F(TaskStateTest, StartKeepsTheTextsAndClearsTheRest)
{
    State.Start(3);
    State.StepProgress(2);
    State.IncErrorCount(2);
    State.IncErrorCount(1);
    EXPECT_EQ(State.ErrorCount(), 3);
    State.SetSuccessText(QStringLiteral("Успех"));
    State.UserCancel();

    Clock.Now = 777;
    State.Start(5);
    EXPECT_EQ(State.Text(), QStringLiteral("Операция отменена")) << "the last run's text stays";
    EXPECT_EQ(State.SuccessText(), QStringLiteral("Успех"));
    EXPECT_TRUE(State.FailedInfo().isEmpty());
    EXPECT_FALSE(State.UserCancelled());
    EXPECT_FALSE(State.Completed());
    EXPECT_FALSE(State.StopFlag());
    EXPECT_TRUE(State.IsRunning());
    EXPECT_EQ(State.ItemNumber(), 0);
    EXPECT_EQ(State.ItemCount(), 5);
    EXPECT_EQ(State.ErrorCount(), 0);
    EXPECT_EQ(State.TickCount(), 777u);
    EXPECT_TRUE(State.StartTime().isValid());
    State.UpdateErrorCount(9);
    EXPECT_EQ(State.ErrorCount(), 9);
}
