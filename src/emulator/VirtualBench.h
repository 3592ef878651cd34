#pragma once
// The bench of the virtual register: simulated cash registers, the virtual serial ports and TCP
// network that reach them, the command log, fault injection and the simulated clock.
//
// One bench exists per process (VirtualBench()); every virtual driver object talks to it, from
// any thread. Every public function here is thread-safe.
//
// Command log. Every method call of every virtual driver object adds one entry when it returns.
// TVirtualLogEntry::Text() is the method name followed by the input properties it used:
//
//   Disconnect, LockPort, UnlockPort, GetDeviceMetrics, ReadSerialNumber, GetECRStatus,
//   FNGetSerial, FNGetVersion, FNGetStatus, FNGetCurrentSessionParams, FNGetFiscalizationResult,
//   FNGetInfoExchangeStatus, FNGetExpirationTime, FNBeginRegistrationReport, FNCancelDocument,
//   FNCloseFiscalMode,
//   WaitForPrinting, ShowProperties                      the name alone
//   SetSerialNumber S=<SerialNumber>
//   ReadDateTime                                          the name alone
//   SetDateTime D=<Date as yyyy-MM-dd> T=<Time as hh:mm:ss>
//   ReadModelParamValue N=<ModelParamNumber>
//   ReadTable T=<TableNumber> R=<RowNumber> F=<FieldNumber>
//   GetFieldStruct T=<TableNumber> R=<RowNumber> F=<FieldNumber>
//   WriteTable T=.. R=.. F=.. S=<ValueOfFieldString>     the register's field is a string field
//   WriteTable T=.. R=.. F=.. I=<ValueOfFieldInteger>    an integer field
//   WriteTable T=.. R=.. F=.. I=<..> S=<..>               the register has no such field
//   FNFindDocument D=<DocumentNumber>
//   FNSendTag Tag=<TagNumber> Type=<TagType> I=<TagValueInt>   (Type=7: S=<TagValueStr>;
//       Type=5, a set of 32 bits: I is the value unsigned)
//   FNBuildRegistrationReport Type=<ReportTypeInt> INN=<INN> RNM=<KKTRegistrationNumber>
//       Tax=<TaxType> Mode=<WorkMode> Reason=<RegistrationReasonCode>   (one line)
//   FNBuildReregistrationReport  the same
//   PrintString S=<StringForPrinting>
//   GetFontMetrics Font=<FontType>
//   FeedDocument N=<StringQuantity>
//   CutCheck Cut=<CutType as 0 or 1>
//
// T is the table number the driver was given (the register's own number, after the model
// mapping of the device layer). Values are written as they are, without quotes. Passwords are
// never logged: neither the driver's nor a value written to a secret field (the WiFi password).
// The entry also keeps which driver object called, which register answered, the connection the
// call used and its result code.
//
// Connections. A command opens a link with the driver's connection properties when none is open
// (or when they changed since). Serial (ConnectionType 0): the port ComNumber must exist on the
// bench and not be held by another driver object (an open link or LockPort holds it; the caller
// waits up to Timeout for it, then gets -3); a powered register must be attached to it and
// listen at the baud rate of the BaudRate code, else the call answers -1 after Timeout
// milliseconds. TCP (ConnectionType 6): ComputerName and TCPPort must be a register's management
// address or the address its own network tables give (table 16 and 21 for Ethernet and RNDIS,
// 22 for WiFi, an address by DHCP only once obtained), else -1 after TCPConnectionTimeout
// (Timeout when that is 0). Over TCP a register serves one driver object at a time: another one
// waits up to its time-out for the session and then gets -1. A register that is restarting
// answers nothing. A port that another program holds (TVirtualPort::Held) answers -3 at once, to
// LockPort too; a register whose TCP session another program holds (TcpHeld) answers -3 after the
// connection's time-out. All waits are simulated time: real time = simulated x TimeScale().
//
// Command times. Every answered command takes simulated time, as on hardware (VirtualCommandTime):
// the bytes over the line at the port's rate, plus the register's own work.
//
// Restarts. The factory serial number (SetSerialNumber) and the network tables 16, 21 and 22
// written by driver objects take effect when the register restarts (RestartRegister); until then
// it keeps the old ones. Changes made through the bench itself (SetTableValue, EditRegister, a
// bench file) take effect at once.
//
// Strictness. Like a real register and its fiscal storage the bench refuses, each with its code:
// a registration with a bad ИНН or РНМ, without a serial number, tax system, user name, address,
// place of settlement (ФФД 1.05) or automat number (automatic mode), with undefined tax or
// work-mode bits or an unsupported ФФД code, without a valid ИНН ОФД (outside autonomous mode),
// with a cashier's ИНН (tag 1203) that is not a person's, autonomous mode together with the
// Internet, a clock earlier than the storage's last document; on the same storage a changed ИНН,
// the reason "Замена ФН" or a lower ФФД; documents on an expired storage; while a document is
// open, every command that does not belong to it (status queries excepted); a command with a
// password other than the administrator's (every driver object starts with the driver's default
// passwords, whatever an earlier object was given). Text written to string fields (and tags,
// printed lines) is kept in Windows-1251: a character outside it becomes "?".
//
// Paper tape. A printed line is kept as it was printed; FeedDocument adds StringQuantity empty
// lines; CutCheck adds TapeFullCut or TapePartialCut (CutType true). Fiscal documents the register
// prints itself (registration reports, the archive closing report) appear on the tape too.

#include "device/OrmelLib_TLB.h"
#include "emulator/VirtualFiscalStorage.h"
#include "emulator/VirtualPrinter.h"
#include "emulator/VirtualResultCodes.h"
#include "emulator/VirtualTables.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The simulated milliseconds a command takes on a register: AMethod as the command log names it,
// ATextBytes the text it carries (value, printed line), ABaudrate the serial line's rate or 0
// for TCP, APrintedLines the lines it prints or feeds, AAnswered false for a refusal
// (the register answers at once, without doing the work).
qint64 VirtualCommandTime(const QString &AMethod, int ATextBytes, int ABaudrate, int APrintedLines, bool AAnswered);
// How long a register takes to restart, in simulated milliseconds.
constexpr qint64 VirtualRestartMs = 5000;

struct TVirtualNetwork
{
    QString DhcpAddress = QStringLiteral("192.168.1.10"); // the address a DHCP server hands out
    qint64 DhcpDelay = 3000;                              // simulated ms from choosing DHCP until the address; <0 never
    bool Connected = true;                                // network cable (or WiFi network) present
    bool OfdReachable = true;                             // the ОФД accepts documents once the link is up
    qint64 OfdSendDelay = 60000;                          // simulated ms a document waits before it is sent; <0 never
};

// One simulated register. Table values are addressed by the register's own table numbers.
struct TVirtualRegister
{
    QString Id;          // name on the bench ("kkt1")
    TVirtualModel Model; // layout of the tables, parameters, fonts
    int UModel = 0;      // identity, initially the model's
    QString Description;
    QString Serial;        // factory serial number; empty reads as "0000000000"
    QString PendingSerial; // entered with SetSerialNumber, in force after a restart
    QDate SoftDate;
    QString SoftVersion;
    int AdminPassword = 30; // the system administrator password
    bool Powered = true;
    int Baudrate = 115200; // the one rate it listens at on its serial port
    QString TcpAddress;    // management address for TCP ("127.0.0.1"); empty: none
    int TcpPort = 0;
    QMap<quint64, QVariant> Values; // key TableKey(table, row, field)
    // The passwords the bench file gave: written back while they are unchanged.
    QMap<quint64, QVariant> FileSecrets;
    TVirtualFiscalStorage FN;
    QStringList Tape;
    bool PaperOut = false;
    TVirtualNetwork Network;
    // How far the register's own clock is ahead of the bench clock, in ms (behind: below 0).
    // Its documents carry its own clock; SetDateTime changes it.
    qint64 ClockOffset = 0;
    // Its one TCP session is taken by another program: a connection over TCP answers PortBusy
    // after the connection's time-out.
    bool TcpHeld = false;

    static quint64 TableKey(int ATable, int ARow, int AField)
    {
        return (quint64(quint32(ATable)) << 40) | (quint64(quint32(ARow) & 0xFFFFF) << 20)
               | quint64(quint32(AField) & 0xFFFFF);
    }
    QVariant Value(int ATable, int ARow, int AField) const { return Values.value(TableKey(ATable, ARow, AField)); }
    // The register's own number of logical table 18, 19 or 24 (model parameter 72, 73, 75).
    int RealTable(int ALogical) const;
};

// A register made from a built-in model with its default values, not yet on the bench.
TVirtualRegister MakeVirtualRegister(const QString &AId, const QString &AModelKey);

struct TVirtualPort
{
    int ComNumber = 0;
    QString FriendlyName; // "Виртуальный порт ККТ (COM3)" unless given
    QString RegisterId;   // empty: nothing attached
    bool Held = false;    // opened by another program: every use answers PortBusy at once
};

struct TVirtualLogEntry
{
    int DriverId = 0;   // the driver object, numbered from 1 in creation order
    QString RegisterId; // the register that answered; empty when none did
    QString Connection; // "COM3 115200", "TCP 127.0.0.1:7778"; empty for no link
    QString Method;
    QString Args;
    int Result = 0;
    QString Text() const { return Args.isEmpty() ? Method : Method + QLatin1Char(' ') + Args; }
};

struct TVirtualFault
{
    QString Method;      // the driver method, e.g. "WriteTable"
    int Table = -1;      // table methods: TableNumber; -1 any
    int Field = -1;      // table methods: FieldNumber; -1 any
    int Param = -1;      // ReadModelParamValue: ModelParamNumber; FNSendTag: TagNumber
    QString RegisterId;  // only calls that reach this register; empty: any
    int Code = 1;        // below 0: answered after the connection's time-out
    QString Description; // empty: VirtualCodeDescription(Code)
    bool Once = true;    // false: every matching call until ClearFaults
    int Skip = 0;        // matching calls answered normally before the fault applies
};

// The connection settings new driver objects start with, and the driver's own version.
struct TVirtualDriverSettings
{
    int ConnectionType = OrmelConnectionSerial;
    int ComNumber = 3;
    int BaudRate = 6; // driver code (115200)
    int Timeout = 100;
    QString ComputerName = QStringLiteral("127.0.0.1");
    int TCPPort = 7778;
    int TCPConnectionTimeout = 1000;
    int Password = 1; // not the administrator's: the wizard sets it
    int SysAdminPassword = 30;
    int MajorVersion = 4;
    int MinorVersion = 13;
    int Release = 0;
    int Build = 594;
};

// Off, restarting, waiting for a restart (a serial number or network settings written and not
// yet in force), or working.
enum class TVirtualRegisterStatus
{
    Working,
    Restarting,
    SerialPending,
    NetworkPending,
    Off
};

class TVirtualBench
{
public:
    TVirtualBench();
    ~TVirtualBench();
    TVirtualBench(const TVirtualBench &) = delete;
    TVirtualBench &operator=(const TVirtualBench &) = delete;

    // --- configuration -----------------------------------------------------------------------
    // The default bench: "kkt1" (Касса-100Ф, new, unregistered) on COM3 at 115200, an empty COM4,
    // "kkt2" (Касса-20К) reachable over TCP at 127.0.0.1:7778; time scale 1; no faults, empty
    // log; driver installed, version 4.13.0.594, default connection settings.
    void Reset();
    // Reset, then time scale AScale, the properties dialog disabled and the ОФД offline (so that
    // counts of unsent documents stay as a test sets them): what a test starts with.
    void ResetForTest(double AScale = 0.001);
    // No registers, no ports (time scale, settings and dialog flag as after Reset).
    void Clear();
    // Replaces the bench by the one in the JSON text; on an error the bench stays as it was and
    // AError gets a Russian message naming AFileName and the problem.
    bool LoadJson(const QByteArray &AJson, const QString &AFileName, QString *AError);
    bool LoadFile(const QString &AFileName, QString *AError);
    // The bench as JSON, in the format LoadJson reads.
    QByteArray SaveJson() const;
    // Writes SaveJson to AFileName safely (the old file stays whole when the write fails).
    bool SaveFile(const QString &AFileName, QString *AError) const;
    // The file the bench came from and whether it asked to be saved back ("save": true).
    QString FileName() const;
    bool SaveRequested() const;

    void AddRegister(const TVirtualRegister &ARegister); // replaces one with the same Id
    void AddPort(int AComNumber, const QString &ARegisterId = QString(), const QString &AFriendlyName = QString());
    void AttachToPort(const QString &ARegisterId, int AComNumber); // moves it from another port
    // Another program opens (AHeld) or closes the port.
    void SetPortHeld(int AComNumber, bool AHeld);

    // --- state ------------------------------------------------------------------------------
    QStringList RegisterIds() const;
    TVirtualRegister Register(const QString &AId) const; // a copy; empty when unknown
    // Runs AEdit on the register under the bench lock; false when there is no such register.
    bool EditRegister(const QString &AId, const std::function<void(TVirtualRegister &)> &AEdit);
    QList<TVirtualPort> Ports() const;
    // Display names of the virtual serial ports in bench order, for the port enumeration.
    QStringList PortFriendlyNames() const;

    // Shortcuts for tests.
    QVariant TableValue(const QString &AId, int ATable, int ARow, int AField) const;
    void SetTableValue(const QString &AId, int ATable, int ARow, int AField, const QVariant &AValue);
    QStringList Tape(const QString &AId) const;
    TVirtualFiscalStorage FiscalStorage(const QString &AId) const;
    void SetFNState(const QString &AId, TFNState AState);
    void SetUnsent(const QString &AId, int ACount);
    // A fresh unregistered fiscal storage with a new serial number (the storage was replaced).
    void ReplaceFiscalStorage(const QString &AId);
    // Restarts the register, as its power button does: it answers nothing for VirtualRestartMs
    // (simulated); the serial number and network settings written since the last restart are
    // then in force, and its TCP session is closed. AWait: returns when it answers again.
    void RestartRegister(const QString &AId, bool AWait = false);
    bool IsRestarting(const QString &AId) const;
    // What the register is doing, for the bench window.
    TVirtualRegisterStatus RegisterStatus(const QString &AId) const;
    // The power button: off, the register answers nothing; on, it starts as after a restart.
    void SetPowered(const QString &AId, bool APowered);

    // --- command log --------------------------------------------------------------------------
    QList<TVirtualLogEntry> LogEntries() const;
    QStringList Log() const;                           // Text() of every entry
    QStringList Log(const QString &ARegisterId) const; // entries that reached this register
    QStringList LogOfDriver(int ADriverId) const;
    void ClearLog();

    // --- fault injection ----------------------------------------------------------------------
    void InjectFault(const TVirtualFault &AFault);
    // Shortcut: AMethod answers ACode (and ADescription) once or always.
    void InjectFault(const QString &AMethod, int ACode, bool AOnce = true, const QString &ADescription = QString());
    void ClearFaults();

    // --- simulated time -----------------------------------------------------------------------
    double TimeScale() const;
    void SetTimeScale(double AScale);
    qint64 Now() const;                     // simulated ms since the bench was reset
    void AdvanceTime(qint64 AMilliseconds); // jumps the simulated clock forward
    void Sleep(qint64 AMilliseconds) const; // waits simulated ms (scaled real time)
    QDateTime CurrentDateTime() const;      // the registers' clock, at real speed
    void SetCurrentDateTime(const QDateTime &ADateTime);
    // The clock of one register: CurrentDateTime with the register's ClockOffset.
    QDateTime RegisterDateTime(const QString &AId) const;

    // --- the driver ---------------------------------------------------------------------------
    TVirtualDriverSettings DriverSettings() const;
    void SetDriverSettings(const TVirtualDriverSettings &ASettings);
    void SetDriverVersion(int AMajor, int AMinor, int ARelease, int ABuild);
    bool DriverInstalled() const;
    void SetDriverInstalled(bool AInstalled); // false: CreateOrmel fails as with no driver
    // When disabled, ShowProperties only logs the call and counts it; no window opens.
    // Not changed by Reset; ResetForTest disables it.
    void SetPropertiesDialogEnabled(bool AEnabled);
    int PropertiesDialogCalls() const;
    // Whether the ОФД takes documents. A register sends its unsent documents by itself once its
    // ОФД server is set, its link to the ОФД is set up (table 21 field 3 = 1) and its network is
    // up, Network.OfdSendDelay after the later of the last document and the link coming up; a
    // model without the ОФД table sends only through a driver object whose
    // OFDExchangeSuspended is false. True after Reset, false after ResetForTest.
    void SetOfdOnline(bool AOnline);

    // The inside, shared with the virtual driver (emulator/VirtualBenchPrivate.h): what only the
    // driver needs (links, locks, sessions, the log and the faults as they are kept).
    struct TPrivate;

private:
    friend class TVirtualOrmel;
    TPrivate *Inside;
};

// The process-wide bench.
TVirtualBench &VirtualBench();
