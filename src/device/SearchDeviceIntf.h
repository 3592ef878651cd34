#pragma once
// The search for a register on one serial port, as the device search page uses it.

#include <QList>
#include <QString>

#include <functional>

struct TSearchParamsRec
{
    int PortNumber = 0; // the COM port to search
    int Baudrate = 0;   // bits per second; after a successful search, the rate that answered
    int Timeout = 600;  // milliseconds; kept and returned, each attempt has its own time-outs
};

struct TSearchState
{
    bool Finished = false; // the search on this port has ended
    bool Succeded = false; // a register was found
    QString Text;          // progress or result text
    int DeviceID = 0;      // model code of the register found
    bool Added = false;    // the page has listed this result
    bool Busy = false;     // not found because the port is held by another program
};

// Shared by reference count (std::shared_ptr). GetState and GetParams may be called while the
// search runs and return consistent copies; SetParams and GetBaudrates are for the time before
// Search.
class ISearchDevice
{
public:
    virtual ~ISearchDevice() = default;
    // Waits for the previous search to end, then starts a new one on a thread of its own.
    virtual void Search() = 0;
    // Asks the search to stop and returns at once; the current attempt ends first.
    virtual void Stop() = 0;
    virtual void Added() = 0;
    virtual QString GetName() = 0;
    virtual QString GetSerial() = 0;
    virtual TSearchState GetState() = 0;
    virtual TSearchParamsRec GetParams() = 0;
    virtual void SetParams(const TSearchParamsRec &AValue) = 0;
    // The rates tried, in order; the caller may change the list before Search.
    virtual QList<int> &GetBaudrates() = 0;
    // Called on the search thread once the state is final (found or not), so that the caller
    // can look at once instead of at its next poll; set it before Search. It must only hand
    // the news on (post it), never call back into this object.
    virtual void SetOnFinished(std::function<void()> AHandler) = 0;
};
