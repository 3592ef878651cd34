#pragma once
// Creates the search objects for a list of ports and starts their searches from a thread of
// its own: hundreds of driver objects and threads take tens of milliseconds, which the
// caller's thread (the window's) does not spend.

#include "device/SearchDeviceIntf.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TSearchStarter
{
public:
    TSearchStarter() = default;
    TSearchStarter(const TSearchStarter &) = delete;
    TSearchStarter &operator=(const TSearchStarter &) = delete;
    // Starts no more searches and waits for the starting thread (not for the searches).
    ~TSearchStarter();

    // For each port in order: a new TOrmelSearchDevice with AParams and that port, AOnChanged
    // as its finish handler, its search started. AOnChanged is also called once every search
    // has been started (or creating one failed). It runs on other threads, and must only hand
    // the news on. The previous run must have been taken and waited for.
    void Start(const QList<int> &APorts, const TSearchParamsRec &AParams, std::function<void()> AOnChanged);
    // Stops the searches started and not taken yet, and starts no more. Returns at once.
    void Stop();
    // Waits until the starting thread has ended.
    void Wait();
    // Whether every search has been started (or creating one failed); read it before Take,
    // so that a true answer means that Take then hands over the last of them.
    bool Done();
    // The searches started since the last call, in port order.
    QList<std::shared_ptr<ISearchDevice>> Take();
    // What stopped the creation (no driver object could be made), once; null otherwise.
    std::exception_ptr TakeError();

private:
    void Run(QList<int> APorts, TSearchParamsRec AParams, std::function<void()> AOnChanged);

    std::mutex FLock;
    std::thread FThread;
    bool FCancel = false;
    bool FDone = true;
    QList<std::shared_ptr<ISearchDevice>> FStarted;
    std::exception_ptr FError;
};
