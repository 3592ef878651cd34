#pragma once
// Inside of the bench, shared by the bench and the virtual driver. Everything here is used with
// TPrivate::Mutex held.

#include "emulator/VirtualBench.h"

#include <QElapsedTimer>
#include <QSet>

#include <condition_variable>
#include <mutex>

// A register on the bench with what it knows only while the program runs.
struct TRegisterState
{
    TVirtualRegister Register;
    qint64 DhcpStart = -1; // simulated ms when DHCP was chosen; -1 for a static address
    bool DhcpObtained = false;
    qint64 NetChangedAt = 0; // last change of the network or ОФД settings
    qint64 LastDocAt = 0;    // last fiscal document
    // The network settings in force (tables 16, 21, 22 as at the last restart) and the end of a
    // restart under way (-1: none).
    QMap<quint64, QVariant> Net;
    QSet<quint64> NetWritten; // network cells written since the last restart
    qint64 RestartEnd = -1;
};

struct TVirtualBench::TPrivate
{
    mutable std::mutex Mutex;
    std::condition_variable PortReleased;
    quint64 Generation = 1;

    QList<TRegisterState> Registers;
    QList<TVirtualPort> Ports;
    QMap<int, int> OpenBy;           // COM number -> driver id holding an open link
    QMap<int, int> LockedBy;         // COM number -> driver id holding LockPort
    QMap<QString, int> TcpSessionOf; // register id -> driver id holding its one TCP session

    QList<TVirtualLogEntry> Log;
    QList<TVirtualFault> Faults;

    double Scale = 1.0;
    QElapsedTimer Timer;
    qint64 SimBase = 0; // simulated ms when Timer was started
    // The registers' clock runs at real speed whatever the time scale, so that documents made
    // in one step of a test carry the minute (and second) the test set.
    QDateTime ClockBase; // the registers' clock when it was last set
    QElapsedTimer WallTimer;
    qint64 ClockWallBase = 0; // WallTimer's reading when the clock was set

    TVirtualDriverSettings Settings;
    bool Installed = true;
    bool DialogEnabled = true;
    bool OfdOnline = true;
    int DialogCalls = 0;

    QString FileName;
    bool SaveRequested = false;
    // The passwords as the bench file gave them; what the program sets later is not saved.
    int FilePassword = 1;
    int FileSysAdminPassword = 30;

    QDateTime ClockNow() const { return ClockBase.addMSecs(WallTimer.elapsed() - ClockWallBase); }
    QDateTime RegisterClock(const TVirtualRegister &ARegister) const
    {
        return ClockNow().addMSecs(ARegister.ClockOffset);
    }
    void SetClock(const QDateTime &ADateTime)
    {
        if (!WallTimer.isValid())
            WallTimer.start();
        ClockBase = ADateTime;
        ClockWallBase = WallTimer.elapsed();
    }
    qint64 Now() const { return SimBase + qint64(double(Timer.nsecsElapsed()) / 1e6 / Scale); }
    TRegisterState *Find(const QString &AId);
    const TRegisterState *Find(const QString &AId) const;
    TVirtualPort *FindPort(int AComNumber);
    // Real time for a simulated wait.
    std::chrono::microseconds RealDuration(qint64 ASimulatedMs) const
    {
        const double Us = double(ASimulatedMs > 0 ? ASimulatedMs : 0) * Scale * 1000.0;
        return std::chrono::microseconds(qint64(Us));
    }

    // The bench contents (registers, ports, settings) as one value, so that a load is all or
    // nothing.
    struct TContents
    {
        QList<TRegisterState> Registers;
        QList<TVirtualPort> Ports;
        TVirtualDriverSettings Settings;
        bool Installed = true;
        double Scale = 1.0;
        QDateTime Clock;
        bool SaveRequested = false;
    };
    void Apply(TContents &&AContents, const QString &AFileName);
};

// "Виртуальный порт ККТ (COMn)".
QString DefaultVirtualPortName(int AComNumber);

// Register behaviour shared by the driver and the bench, by the file that simulates it.
namespace VirtualRegisterLogic {
// --- the register (VirtualRegister.cpp) ---
// A factory serial number of zeros only (or none): not entered.
bool IsZeroSerial(const QString &ASerial);
QString SerialText(const TVirtualRegister &ARegister);
bool HasOFDTable(const TVirtualRegister &ARegister);
// Text as the register keeps it in Windows-1251: a character outside it becomes "?".
QString CodePageText(const QString &AText);

// --- the link and the register's network (VirtualLink.cpp) ---
// DHCP progress and ОФД sending up to ANow. AViaDriver: the calling driver object exchanges
// with the ОФД itself (OFDExchangeSuspended false).
// AOfdOnline: the ОФД of the bench takes documents at all.
void Update(TRegisterState &AState, qint64 ANow, bool AOfdOnline, bool AViaDriver = false);
// The network tables (16, 21, 22).
bool IsNetworkTable(int ATable);
// Puts the network tables' values in force at ANow, as after a restart (DHCP starts anew).
void ApplyNetwork(TRegisterState &AState, qint64 ANow);
// Puts in force the network cells that differ from AOld (an edit through the bench).
void ApplyNetworkChanges(TRegisterState &AState, const QMap<quint64, QVariant> &AOld, qint64 ANow);
// A restart beginning at ANow.
void Restart(TRegisterState &AState, qint64 ANow);
// Powered and not restarting.
bool Answers(const TRegisterState &AState, qint64 ANow);
// The address and port this register answers at over its own network link; false when none.
bool NetworkAddress(const TRegisterState &AState, QString *AAddress, int *APort);

// --- the tables (VirtualTables.cpp) ---
// The fields whose value the register computes (its factory serial number, the DHCP state):
// what is stored for them is never read, so the bench file neither writes nor takes them.
bool IsComputedField(const TVirtualRegister &ARegister, int ATable, int AField);
// The value a read of the field gives (computed fields included).
QVariant ReadValue(const TRegisterState &AState, int ATable, int ARow, int AField);
// Stores a value as a driver's write does: network settings wait for a restart.
void WriteValue(TRegisterState &AState, int ATable, int ARow, int AField, const QVariant &AValue, qint64 ANow);
// The field that keeps the model's ФФД version code: table 10 field 4, else table 17 field 17;
// nullptr when the model has neither.
const TVirtualField *FFDField(const TVirtualRegister &R, int *ATable = nullptr, int *AField = nullptr);

// --- the fiscal storage (VirtualFiscalStorage.cpp) ---
// The ФФД version code the register holds in that field, 0 without one.
int RegisterFFD(const TVirtualRegister &ARegister);
// The ФФД code of the last registration on this storage (its tag 1209 when the document does not
// say), -1 when it recorded none.
int LastRegistrationFFD(const TVirtualFiscalStorage &AFN);
// Whether the register's ФФД takes the reasons of a re-registration as the set of tag 1205.
bool HasChangeReasonSet(const TVirtualRegister &ARegister);
// The storage's checks of the later formats on a report about to be built from ATags (the
// tags sent) and AWorkMode: Ok with the tags it adds itself in AAdded, or the refusal's code.
int CheckFormatTags(const TVirtualRegister &ARegister, int AReportType, int AWorkMode, const QMap<int, QVariant> &ATags,
                    QMap<int, QVariant> *AAdded);

// The storage's last document, nullptr when it has none.
const TVirtualDocument *LastDocumentOf(const TVirtualFiscalStorage &AFN);

// --- the printer (VirtualPrinter.cpp) ---
// The register prints its own fiscal documents; the lines printed.
int PrintDocument(TVirtualRegister &R, const QString &ATitle, const QStringList &ALines, const TVirtualDocument &D);
} // namespace VirtualRegisterLogic
