#pragma once
// The progress and the outcome of one run of a background task, shared by the worker thread
// (which writes it) and the UI thread (which polls it). Texts are locked strings; flags and
// counters are atomic words.

#include "tasks/ThreadString.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>

// The millisecond tick counter: an unsigned 32-bit number that wraps around, so differences
// are taken modulo 2^32. It follows the device clock (DeviceClock.h), which the virtual register
// scales; SleepTicks pauses on the same clock.
uint32_t GetTickCount();
void SleepTicks(uint32_t AMilliseconds);

class TTaskState
{
public:
    TTaskState() = default;
    TTaskState(const TTaskState &) = delete;
    TTaskState &operator=(const TTaskState &) = delete;

    // Clears the stop flag, unless a stop of this run is pending (see SetStopPending).
    void Start(int AItemCount);
    void Stop(const QString &AText, bool ASucceeded);
    void Success();
    void Fail(const QString &AErrorText);
    void UserCancel();
    // Raises EAbort "Операция отменена" once the run has been stopped.
    void CheckStopFlag() const;
    void Reset();
    void StepProgress(int ACount);
    void UpdateItemNumber(int AItemNumber);
    void IncErrorCount(int ACount);
    void UpdateErrorCount(int AErrorCount);
    void UpdateTickCount(uint32_t AValue);
    void UpdateDataSize(int ADataSize);
    // A stop requested for a run whose worker has not reached Start yet: Start then keeps the
    // stop flag set, so that the request is not lost. Cleared when the next run is started.
    void SetStopPending(bool AValue) { FStopPending = AValue; }

    QString Text() const { return FText.Value(); }
    void SetText(const QString &AValue) { FText.SetValue(AValue); }
    QString FailedInfo() const { return FFailedInfo.Value(); }
    void SetFailedInfo(const QString &AValue) { FFailedInfo.SetValue(AValue); }
    QString SuccessText() const { return FSuccessText.Value(); }
    void SetSuccessText(const QString &AValue) { FSuccessText.SetValue(AValue); }

    bool IsRunning() const { return FIsRunning.load(std::memory_order_relaxed); }
    int DataSize() const { return FDataSize.load(std::memory_order_relaxed); }
    int DataSpeed() const { return FDataSpeed.load(std::memory_order_relaxed); }
    bool Completed() const { return FCompleted.load(std::memory_order_relaxed); }
    bool Succeeded() const { return FSucceeded.load(std::memory_order_relaxed); }
    bool StopFlag() const { return FStopFlag.load(std::memory_order_relaxed); }
    int ItemNumber() const { return FItemNumber.load(std::memory_order_relaxed); }
    int ItemCount() const { return FItemCount.load(std::memory_order_relaxed); }
    // Local wall-clock time of Start; invalid before the first run.
    QDateTime StartTime() const;
    int ErrorCount() const { return FErrorCount.load(std::memory_order_relaxed); }
    uint32_t TickCount() const { return FTickCount.load(std::memory_order_relaxed); }
    bool UserCancelled() const { return FUserCancelled.load(std::memory_order_relaxed); }

    int Percents() const;
    // Milliseconds still to go, extrapolated from the share done; 0 once more steps were
    // done than planned.
    uint32_t TimeRemain() const;
    uint32_t TimeElapsed() const;

private:
    TThreadString FText;
    std::atomic<int32_t> FDataSize{0};
    std::atomic<bool> FStopFlag{false};
    std::atomic<bool> FCompleted{false};
    std::atomic<int32_t> FItemNumber{0};
    std::atomic<int32_t> FItemCount{0};
    // Milliseconds since the epoch; INT64_MIN before the first run.
    std::atomic<int64_t> FStartTime{INT64_MIN};
    std::atomic<bool> FSucceeded{false};
    std::atomic<int32_t> FDataSpeed{0};
    std::atomic<uint32_t> FTickCount{0};
    std::atomic<bool> FIsRunning{false};
    std::atomic<int32_t> FErrorCount{0};
    TThreadString FFailedInfo;
    std::atomic<bool> FUserCancelled{false};
    TThreadString FSuccessText;
    std::atomic<bool> FStopPending{false};
};
