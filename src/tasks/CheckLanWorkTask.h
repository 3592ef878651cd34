#pragma once
// The check of the register's network link, run in the background after the network settings
// were written and the register restarted: the register's address (from its tables after its
// DHCP wait, or over RNDIS from the controller), then a TCP connection to it through a driver
// object of the task's own.

#include "tasks/WorkThread.h"

class TCheckLANWorkTask : public TWorkThread
{
    Q_OBJECT
public:
    TCheckLANWorkTask() = default;
    ~TCheckLANWorkTask() override;

protected:
    void DoExecute() override;
    // Marks the stop as the user's, then waits for the worker.
    void Cancel() override;

private:
    void Check();
};

// How long the register may take to obtain its address by DHCP, and the pause between two
// looks at its DHCP state (device clock milliseconds).
constexpr int LanDhcpWaitLimit = 60000;
constexpr int LanDhcpPollPause = 50;
// The DHCP state of a register that has obtained its address.
constexpr int LanDhcpObtained = 10;
