#include "tasks/TaskState.h"

#include "base/Exceptions.h"
#include "device/DeviceClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// A 32-bit signed product, wrapping as the register-sized arithmetic does.
int32_t WrapMul(int32_t A, int32_t B)
{
    return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B));
}

} // namespace

uint32_t GetTickCount()
{
    return static_cast<uint32_t>(DeviceTickCount());
}

void SleepTicks(uint32_t AMilliseconds)
{
    DeviceSleep(static_cast<int>(std::min<uint32_t>(AMilliseconds, INT32_MAX)));
}

void TTaskState::Start(int AItemCount)
{
    FDataSize = 0;
    FDataSpeed = 0;
    FStartTime = QDateTime::currentMSecsSinceEpoch();
    FCompleted = false;
    FSucceeded = false;
    FStopFlag = FStopPending.load();
    FTickCount = GetTickCount();
    FIsRunning = true;
    FItemNumber = 0;
    FErrorCount = 0;
    FItemCount = AItemCount;
    FUserCancelled = false;
    FFailedInfo.SetValue(QString());
}

void TTaskState::Stop(const QString &AText, bool ASucceeded)
{
    FText.SetValue(AText);
    FStopFlag = true;
    FCompleted = true;
    FSucceeded = ASucceeded;
    FIsRunning = false;
    if (!ASucceeded)
        FFailedInfo.SetValue(AText);
}

void TTaskState::Success()
{
    Stop(SuccessText(), true);
}

void TTaskState::Fail(const QString &AErrorText)
{
    Stop(QCoreApplication::translate("TaskState", "Ошибка"), false);
    FFailedInfo.SetValue(AErrorText);
}

void TTaskState::UserCancel()
{
    Stop(QCoreApplication::translate("TaskState", "Операция отменена"), false);
    FUserCancelled = true;
    FFailedInfo.SetValue(QCoreApplication::translate("TaskState", "Операция отменена пользователем"));
}

void TTaskState::CheckStopFlag() const
{
    if (FStopFlag)
        throw EAbort(QCoreApplication::translate("TaskState", "Операция отменена"));
}

void TTaskState::Reset()
{
    FStopFlag = false;
}

void TTaskState::StepProgress(int ACount)
{
    FItemNumber.fetch_add(ACount);
}

void TTaskState::UpdateItemNumber(int AItemNumber)
{
    FItemNumber = AItemNumber;
}

void TTaskState::IncErrorCount(int ACount)
{
    FErrorCount.fetch_add(ACount);
}

void TTaskState::UpdateErrorCount(int AErrorCount)
{
    FErrorCount = AErrorCount;
}

void TTaskState::UpdateTickCount(uint32_t AValue)
{
    FTickCount = AValue;
}

void TTaskState::UpdateDataSize(int ADataSize)
{
    const int32_t Size = FDataSize.fetch_add(ADataSize) + ADataSize;
    const uint32_t Seconds = (GetTickCount() - FTickCount) / 1000;
    if (Seconds != 0)
        FDataSpeed = static_cast<int32_t>(int64_t(Size) / int64_t(Seconds));
}

QDateTime TTaskState::StartTime() const
{
    const int64_t Value = FStartTime;
    return Value == INT64_MIN ? QDateTime() : QDateTime::fromMSecsSinceEpoch(Value);
}

int TTaskState::Percents() const
{
    const int32_t Count = ItemCount();
    if (Count <= 0)
        return 0;
    return static_cast<int>(std::trunc(WrapMul(ItemNumber(), 100) / double(Count)));
}

uint32_t TTaskState::TimeElapsed() const
{
    return GetTickCount() - TickCount();
}

uint32_t TTaskState::TimeRemain() const
{
    const int32_t Count = ItemCount();
    if (!IsRunning() || Count <= 0)
        return 0;
    const double Share = WrapMul(ItemNumber(), 100) / double(Count);
    if (Share <= 0)
        return 0;
    const uint32_t Elapsed = TimeElapsed();
    const double Total = std::trunc(double(uint32_t(Elapsed * 100u)) / Share);
    const double Remain = Total - Elapsed;
    if (Remain <= 0)
        return 0;
    return Remain >= double(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(Remain);
}
