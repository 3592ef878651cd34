#pragma once
// The search for a register on one serial port through a driver object of its own: the port
// is tried at ten baud rates in turn until a register answers.

#include "device/SearchDeviceIntf.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TOrmelDevice;

class TOrmelSearchDevice : public ISearchDevice
{
public:
    // Raises when no driver is installed.
    TOrmelSearchDevice();
    // Waits for a running search to end (after Stop, at the end of the current attempt).
    ~TOrmelSearchDevice() override;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() override;
    QString GetSerial() override;
    TSearchState GetState() override;
    TSearchParamsRec GetParams() override;
    void SetParams(const TSearchParamsRec &AValue) override;
    QList<int> &GetBaudrates() override { return FBaudrates; }
    void SetOnFinished(std::function<void()> AHandler) override;

    TSearchParamsRec Params() { return GetParams(); }
    TSearchState State() { return GetState(); }
    QList<int> &Baudrates() { return FBaudrates; }

private:
    void SearchLoop(const QList<int> &ABaudrates);
    void PrepareDevice(const TSearchParamsRec &AValue);
    // Releases the port that LockPort held; see the definition for a release that fails.
    void UnlockPort();
    void SetText(const QString &AText);
    // Called with FLock held, right after the final state is published.
    void Finished();
    void FreeThread();

    QList<int> FBaudrates;
    std::unique_ptr<TOrmelDevice> FDevice;
    // FParams, FState, FName and FSerial are read by the page while the search thread writes.
    std::mutex FLock;
    TSearchParamsRec FParams;
    TSearchState FState;
    std::thread FThread;
    std::atomic<bool> FCancel{false};
    QString FName;
    QString FSerial;
    std::function<void()> FOnFinished;
};
