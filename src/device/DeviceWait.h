#pragma once

#include <QtGlobal>

#include <functional>

// A driver call that keeps its thread waiting for longer than DeviceWaitNoticeMs of real time (a
// fiscal document being signed, a printout, a slow line). The driver marks such a wait with a
// TDeviceWait for its length; the program shows the wait cursor meanwhile (the handler decides
// which threads it serves). Waits may nest.
constexpr int DeviceWaitNoticeMs = 300;
class TDeviceWait
{
public:
    explicit TDeviceWait(qint64 ARealMilliseconds);
    ~TDeviceWait();
    TDeviceWait(const TDeviceWait &) = delete;
    TDeviceWait &operator=(const TDeviceWait &) = delete;

private:
    bool FNoticed;
};
// AHandler(true) when a noticeable wait begins, AHandler(false) when it ends; called on the
// waiting thread.
void SetDeviceWaitHandler(std::function<void(bool)> AHandler);
