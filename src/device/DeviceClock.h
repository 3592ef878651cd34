#pragma once

#include <QtGlobal>

#include <functional>

// The clock of the device side, in milliseconds. The installed driver may supply its own (the
// virtual register runs on a scaled clock so that long waits are short in tests); by default it
// is the real monotonic clock.
qint64 DeviceTickCount();
void DeviceSleep(int AMilliseconds);
void SetDeviceClock(std::function<qint64()> ATickCount, std::function<void(int)> ASleep);
