#pragma once
// The shared driver object, the checks of driver results and the access to the register's
// tables, tags, model group and connection settings.

#include "device/DeviceFields.h"
#include "device/OrmelLib_TLB.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// The one driver object of the wizard; none until CreateDriver has succeeded.
extern TOrmel *Driver;

// Creates Driver when it does not exist yet and suspends the driver's own exchange with the
// ОФД; raises when no driver is installed (Driver stays unset, a later call tries again).
void CreateDriver();
void FreeDriver();

// The driver object the table helpers, tag helpers and result checks below work on: Driver,
// unless a TDriverInUse of the calling thread names another (a task's own object on its worker).
TOrmel *DriverInUse();
class TDriverInUse
{
public:
    explicit TDriverInUse(TOrmel &ADriver);
    ~TDriverInUse();
    TDriverInUse(const TDriverInUse &) = delete;
    TDriverInUse &operator=(const TDriverInUse &) = delete;

private:
    TOrmel *FPrevious;
};

// Closes the link of a driver object (the shared Driver or one of a task's own) when a scope
// ends, normally or by an exception, so that the register is free between two operations.
class TDisconnectGuard
{
public:
    explicit TDisconnectGuard(TOrmel *ADriver) : FDriver(ADriver) {}
    ~TDisconnectGuard()
    {
        if (FDriver)
            FDriver->Disconnect();
    }
    TDisconnectGuard(const TDisconnectGuard &) = delete;
    TDisconnectGuard &operator=(const TDisconnectGuard &) = delete;

private:
    TOrmel *FDriver;
};

// Nothing for 0; otherwise raises "Ошибка <code>, <description of DriverInUse>".
void CheckDriverResult(int ACode);

// True for the models that keep the ФФД version in table 10 and have no agent field.
bool IsAltLayoutModel();
// The register's own number of a logical table: 18, 19 and 24 are asked from the model
// (ModelTableParam; 0 when the model has no such table), every call anew; any other number is
// returned unchanged without an exchange.
int ModelTableNumber(int ATable);

QString ReadTableStr(int ATable, int ARow, int AField);
int ReadTableInt(int ATable, int ARow, int AField);
// As above, but a field the register does not have (result 93) gives "" or 0.
QString ReadTableStrOpt(int ATable, int ARow, int AField);
int ReadTableIntOpt(int ATable, int ARow, int AField);
void WriteTableStr(int ATable, int ARow, int AField, const QString &AValue);
// Writes decimal text when the register declares the field as a string field.
void WriteTableInt(int ATable, int ARow, int AField, int AValue);

// The ФФД version code (0 to 2) in the place the connected model keeps it.
int ReadFFDVersion();
void WriteFFDVersion(int ACode);
// Model parameter with the ФФД versions a register supports beyond the three every register
// is offered: bit n set for ФФД code n. A register without it answers 51.
constexpr int FFDVersionsModelParam = 80;
// That bit set; 0 for a register without the parameter; other failures raise.
uint32_t ReadFFDVersions();

// The register's own date and time (to the second), and setting its clock; both checked.
QDateTime ReadDeviceDateTime();
void SetDeviceDateTime(const QDateTime &ADateTime);

// One tag of the fiscal data inside the document being built.
void SendTagStr(int ATag, const QString &AValue);
void SendTagInt(int ATag, uint8_t AValue);
// A 32-bit set of bits (tag type 5), as the sets of ФФД 1.1 and 1.2 are kept.
void SendTagBits(int ATag, uint32_t AValue);

// Bit ABit of a flag byte (bit 0 the least significant).
bool TestBit(int AValue, int ABit);
void SetBit(uint8_t &AValue, int ABit);

// One-line bit helpers, kept one a line.
// clang-format off
// Work modes.
inline bool IsWorkModeEncryption(int AValue) { return TestBit(AValue, 0); }
inline bool IsWorkModeAutonomous(int AValue) { return TestBit(AValue, 1); }
inline bool IsWorkModeAutomatic(int AValue) { return TestBit(AValue, 2); }
inline bool IsWorkModeServices(int AValue) { return TestBit(AValue, 3); }
inline bool IsWorkModeBSO(int AValue) { return TestBit(AValue, 4); }
inline bool IsWorkModeInternet(int AValue) { return TestBit(AValue, 5); }
inline void SetWorkModeEncryption(uint8_t &AValue) { SetBit(AValue, 0); }
inline void SetWorkModeAutonomous(uint8_t &AValue) { SetBit(AValue, 1); }
inline void SetWorkModeAutomatic(uint8_t &AValue) { SetBit(AValue, 2); }
inline void SetWorkModeServices(uint8_t &AValue) { SetBit(AValue, 3); }
inline void SetWorkModeBSO(uint8_t &AValue) { SetBit(AValue, 4); }
inline void SetWorkModeInternet(uint8_t &AValue) { SetBit(AValue, 5); }

// Tax systems.
inline bool IsTaxOSN(int AValue) { return TestBit(AValue, 0); }
inline bool IsTaxUSNIncome(int AValue) { return TestBit(AValue, 1); }
inline bool IsTaxUSNIncomeExpense(int AValue) { return TestBit(AValue, 2); }
inline bool IsTaxENVD(int AValue) { return TestBit(AValue, 3); }
inline bool IsTaxESN(int AValue) { return TestBit(AValue, 4); }
inline bool IsTaxPSN(int AValue) { return TestBit(AValue, 5); }
inline void SetTaxOSN(uint8_t &AValue) { SetBit(AValue, 0); }
inline void SetTaxUSNIncome(uint8_t &AValue) { SetBit(AValue, 1); }
inline void SetTaxUSNIncomeExpense(uint8_t &AValue) { SetBit(AValue, 2); }
inline void SetTaxENVD(uint8_t &AValue) { SetBit(AValue, 3); }
inline void SetTaxESN(uint8_t &AValue) { SetBit(AValue, 4); }
inline void SetTaxPSN(uint8_t &AValue) { SetBit(AValue, 5); }

// Agent kinds.
inline void SetAgentBankPayAgent(uint8_t &AValue) { SetBit(AValue, 0); }
inline void SetAgentBankPaySubagent(uint8_t &AValue) { SetBit(AValue, 1); }
inline void SetAgentPayAgent(uint8_t &AValue) { SetBit(AValue, 2); }
inline void SetAgentPaySubagent(uint8_t &AValue) { SetBit(AValue, 3); }
// clang-format on

// Connection settings, in the order the wizard sets them.
// Serial port, after a register was found at ABaudrate bits per second.
void SetSerialConnection(TOrmel &ADriver, int AComNumber, int ABaudrate);
// One search attempt on a serial port at ABaudrate (Disconnect first).
void SetSearchConnection(TOrmel &ADriver, int AComNumber, int ABaudrate);
// TCP, as the TCP connection page sets it (address as dotted text).
void SetTCPConnection(TOrmel &ADriver, const QString &AAddress, int APort);
// TCP, as the network test of the LAN check sets it on its own object.
void SetLANTestConnection(TOrmel &ADriver, const QString &AAddress, int APort);
// The connection settings of a driver object, to give another object (a task's own, on its
// thread) the same way to the register.
// clang-format off
#define ORMEL_CONNECTION_SETTINGS(X) \
    X(int, ConnectionType)           \
    X(int, ProtocolType)             \
    X(int, ComNumber)                \
    X(int, BaudRate)                 \
    X(int, Timeout)                  \
    X(int, SearchTimeout)            \
    X(int, MaxCommandSendCount)      \
    X(int, MaxAnswerReadCount)       \
    X(QString, ComputerName)         \
    X(bool, UseIPAddress)            \
    X(int, TCPPort)                  \
    X(int, TCPConnectionTimeout)     \
    X(int, SysAdminPassword)         \
    X(int, Password)                 \
    X(bool, OFDExchangeSuspended)
// clang-format on
struct TConnectionSettings
{
#define ORMEL_CONNECTION_FIELD(type, name) type name{};
    ORMEL_CONNECTION_SETTINGS(ORMEL_CONNECTION_FIELD)
#undef ORMEL_CONNECTION_FIELD
};
TConnectionSettings ConnectionSettingsOf(const TOrmel &ADriver);
void ApplyConnectionSettings(TOrmel &ADriver, const TConnectionSettings &ASettings);
// The system administrator password for every later command.
void SetAdminPassword(TOrmel &ADriver, int APassword);
