#pragma once
// The check of the register's network link, run in the background after the network settings
// were written and the register restarted: the register's address (from its tables after its
// DHCP wait, or over RNDIS from the controller), then a TCP connection to it. The worker uses
// driver objects of its own only: one for the tables, with the shared driver's connection
// settings, and one for the network test.

#include "device/untDriver.h"
#include "tasks/WorkThread.h"

#include <optional>

class TCheckLANWorkTask : public TWorkThread
{
    Q_OBJECT
public:
    TCheckLANWorkTask() = default;
    ~TCheckLANWorkTask() override;

    // On the window's thread: frees the register from the shared driver and takes its connection
    // settings for the worker, then starts the run.
    void Execute() override;

protected:
    void DoExecute() override;
    // Marks the stop as the user's, then waits for the worker.
    void Cancel() override;

private:
    void Check();

    // The shared driver's connection settings when the run was started; none without a driver.
    std::optional<TConnectionSettings> FShared;
};

// How long the register may take to obtain its address by DHCP, and the pause between two
// looks at its DHCP state (device clock milliseconds).
constexpr int LanDhcpWaitLimit = 60000;
constexpr int LanDhcpPollPause = 50;
// The DHCP state of a register that has obtained its address.
constexpr int LanDhcpObtained = 10;
