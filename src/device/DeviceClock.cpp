#include "device/DeviceClock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

struct TDeviceClock
{
    QMutex Lock;
    std::function<qint64()> TickCount;
    std::function<void(int)> Sleep;
};

TDeviceClock &Clock()
{
    static TDeviceClock C;
    return C;
}

qint64 RealTickCount()
{
    static QElapsedTimer Timer = [] {
        QElapsedTimer T;
        T.start();
        return T;
    }();
    return Timer.elapsed();
}

} // namespace

qint64 DeviceTickCount()
{
    std::function<qint64()> Tick;
    {
        QMutexLocker Locker(&Clock().Lock);
        Tick = Clock().TickCount;
    }
    return Tick ? Tick() : RealTickCount();
}

void DeviceSleep(int AMilliseconds)
{
    std::function<void(int)> Sleep;
    {
        QMutexLocker Locker(&Clock().Lock);
        Sleep = Clock().Sleep;
    }
    if (Sleep)
        Sleep(AMilliseconds);
    else
        QThread::msleep(AMilliseconds > 0 ? unsigned(AMilliseconds) : 0);
}

void SetDeviceClock(std::function<qint64()> ATickCount, std::function<void(int)> ASleep)
{
    QMutexLocker Locker(&Clock().Lock);
    Clock().TickCount = std::move(ATickCount);
    Clock().Sleep = std::move(ASleep);
}
