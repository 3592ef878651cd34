#include "device/SearchStarter.h"

#include "device/OrmelSearchDevice.h"

#include "base/ComponentModel.h"

TSearchStarter::~TSearchStarter()
{
    Stop();
    Wait();
}

void TSearchStarter::Start(const QList<int> &APorts, const TSearchParamsRec &AParams, std::function<void()> AOnChanged)
{
    Wait();
    std::lock_guard Guard(FLock);
    FCancel = false;
    FStarted.clear();
    FError = nullptr;
    FDone = APorts.isEmpty();
    if (!FDone)
        FThread = std::thread(&TSearchStarter::Run, this, APorts, AParams, std::move(AOnChanged));
}

void TSearchStarter::Run(QList<int> APorts, TSearchParamsRec AParams, std::function<void()> AOnChanged)
{
    // The driver objects are made here.
    InitializeComponentModel();
    for (const int Port : std::as_const(APorts)) {
        {
            std::lock_guard Guard(FLock);
            if (FCancel)
                break;
        }
        std::shared_ptr<ISearchDevice> Device;
        try {
            Device = std::make_shared<TOrmelSearchDevice>();
            AParams.PortNumber = Port;
            Device->SetParams(AParams);
            Device->SetOnFinished(AOnChanged);
            Device->Search();
        } catch (...) {
            std::lock_guard Guard(FLock);
            FError = std::current_exception();
            break;
        }
        std::lock_guard Guard(FLock);
        FStarted.append(Device);
        // A stop that came while this one was being started reaches it here.
        if (FCancel)
            Device->Stop();
    }
    {
        std::lock_guard Guard(FLock);
        FDone = true;
    }
    AOnChanged();
}

void TSearchStarter::Stop()
{
    std::lock_guard Guard(FLock);
    FCancel = true;
    for (const std::shared_ptr<ISearchDevice> &Device : std::as_const(FStarted))
        Device->Stop();
}

void TSearchStarter::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

bool TSearchStarter::Done()
{
    std::lock_guard Guard(FLock);
    return FDone;
}

QList<std::shared_ptr<ISearchDevice>> TSearchStarter::Take()
{
    std::lock_guard Guard(FLock);
    return std::exchange(FStarted, {});
}

std::exception_ptr TSearchStarter::TakeError()
{
    std::lock_guard Guard(FLock);
    return std::exchange(FError, nullptr);
}
