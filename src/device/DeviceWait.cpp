#include "device/DeviceWait.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct TDeviceWaitHandler
{
    QMutex Lock;
    std::function<void(bool)> Handler;
};

TDeviceWaitHandler &WaitHandler()
{
    static TDeviceWaitHandler H;
    return H;
}

void NotifyDeviceWait(bool AWaiting)
{
    std::function<void(bool)> Handler;
    {
        QMutexLocker Locker(&WaitHandler().Lock);
        Handler = WaitHandler().Handler;
    }
    if (Handler)
        Handler(AWaiting);
}

} // namespace

TDeviceWait::TDeviceWait(qint64 ARealMilliseconds) : FNoticed(ARealMilliseconds >= DeviceWaitNoticeMs)
{
    if (FNoticed)
        NotifyDeviceWait(true);
}

TDeviceWait::~TDeviceWait()
{
    if (FNoticed)
        NotifyDeviceWait(false);
}

void SetDeviceWaitHandler(std::function<void(bool)> AHandler)
{
    QMutexLocker Locker(&WaitHandler().Lock);
    WaitHandler().Handler = std::move(AHandler);
}
