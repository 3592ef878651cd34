#pragma once
// The command frame of the virtual driver: the call record every command's body works on
// (TVirtualOrmel::Run, VirtualCommandFrame.cpp).

#include "emulator/VirtualBenchPrivate.h"
#include "emulator/VirtualRegister.h"

#include <mutex>
#include <thread>

// Where the driver's connection properties lead a command (TVirtualOrmel::LinkTarget).
struct TVirtualLinkTarget
{
    bool Tcp = false;
    QString Key; // "COM3 115200", "TCP 127.0.0.1:7778": the link and the log's connection
    int Com = 0;
    qint64 Timeout = 0;     // simulated ms a command waits for an answer
    bool KnownType = false; // a connection type the driver knows (serial or TCP)
};

struct TVirtualOrmel::TCall
{
    TVirtualBench::TPrivate *Bench = nullptr;
    std::unique_lock<std::mutex> *Lock = nullptr;
    TRegisterState *State = nullptr; // the register that answers; nullptr without a link
    qint64 Now = 0;
    QString Description;
    // What the command's time depends on (VirtualCommandTime).
    int TextBytes = 0;
    int PrintedLines = 0;

    TVirtualRegister &Register() { return State->Register; }
    // Waits simulated milliseconds with the bench unlocked; State is stale afterwards.
    void Wait(qint64 AMilliseconds)
    {
        const auto Real = Bench->RealDuration(AMilliseconds);
        Lock->unlock();
        std::this_thread::sleep_for(Real);
        Lock->lock();
        State = nullptr;
    }
};

// The input properties of a command that logs none.
inline QString NoArgs(const TRegisterState *)
{
    return QString();
}
