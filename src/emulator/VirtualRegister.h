#pragma once
// The virtual register: the driver substitute the program ships, working against the bench of
// simulated registers (emulator/VirtualBench.h).

#include "device/OrmelLib_TLB.h"
#include "emulator/VirtualBench.h"

#include <QFlags>
#include <QString>

#include <functional>

struct TRegisterState;
struct TVirtualLinkTarget;

// What a command of a virtual driver object needs before its body runs.
enum class TRunOption
{
    DriverOnly = 0,    // the driver object answers by itself, without a link
    NeedsLink = 1,     // the link to a register, opened when none is open
    NeedsPassword = 2, // the driver's password must be the register's administrator password
};
Q_DECLARE_FLAGS(TRunOptions, TRunOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRunOptions)

// Installs the virtual register as the driver (SetOrmelFactory), the bench's virtual serial
// ports as the port source and the bench's clock as the device clock. Safe to call repeatedly.
void InstallVirtualRegister();

// What a test starts with: the default bench with the time scale AScale and the properties
// dialog disabled (VirtualBench().ResetForTest), the virtual register installed, no Driver.
void ResetVirtualRegisterForTest(double AScale = 0.001);

// Program start-up: loads the bench of ABenchFile (--bench FILE), or sets up the default bench
// when it is empty; then installs the virtual register. False with a Russian message in AError
// when the bench cannot be used; nothing is installed then.
bool StartVirtualRegister(const QString &ABenchFile, QString *AError);

// The window of the driver's own settings (ShowProperties), installed from above by the
// program: this folder has no widgets. Without one, ShowProperties only logs and counts the call.
class TVirtualOrmel;
using TVirtualPropertiesView = std::function<void(TVirtualOrmel &)>;
void SetVirtualPropertiesView(TVirtualPropertiesView AView);

// Program end: saves the bench back to its file when the file asked for it ("save": true).
// True when there was nothing to do or the file was written.
bool SaveVirtualRegister(QString *AError);

// A driver object of the virtual register. Each has its own properties and link; all share the
// bench.
class TVirtualOrmel : public TOrmel
{
public:
    // Starts with the driver's settings of the bench, its default passwords among them: a
    // password set on one object is that object's own, never inherited by a later one.
    TVirtualOrmel();
    ~TVirtualOrmel() override;

    // The number of this object in the command log (TVirtualLogEntry::DriverId).
    int Id() const { return FId; }

    // ComNumber and PortNumber are the same setting.
    void SetComNumber(const int &AValue) override;
    void SetPortNumber(const int &AValue) override;
    int DriverMajorVersion() const override;
    int DriverMinorVersion() const override;
    int DriverRelease() const override;
    int DriverBuild() const override;

#define VIRTUAL_ORMEL_DECLARE_METHOD(name) int name() override;
    TORMEL_METHODS(VIRTUAL_ORMEL_DECLARE_METHOD)
#undef VIRTUAL_ORMEL_DECLARE_METHOD

    // The connection settings as the properties dialog edits them.
    void ApplySettings(const TVirtualDriverSettings &ASettings);
    TVirtualDriverSettings CurrentSettings() const;

private:
    struct TCall;
    // One command: the link (NeedsLink), fault injection, the password check (NeedsPassword),
    // ABody; then ResultCode, ResultCodeDescription and the log entry.
    int Run(const char *AMethod, const std::function<QString(const TRegisterState *)> &AArgs, TRunOptions AOptions,
            const std::function<int(TCall &)> &ABody);
    TVirtualLinkTarget LinkTarget() const;
    int Connect(TCall &ACall, const TVirtualLinkTarget &ATarget);
    void DropLink(TVirtualBench::TPrivate *D);
    void ReleaseLock(TVirtualBench::TPrivate *D); // the port LockPort holds
    QString CellArgs() const;
    QString ReportArgs() const;
    TVirtualDocument &NewDocument(TCall &C, TVirtualDocument::TKind AKind);
    int RegistrationRefusal(const TVirtualRegister &R, const QString &AINN, const QString &ARNM,
                            bool AReregistration) const;
    int BuildReport(TCall &C, TVirtualDocument::TKind AKind);

    int FId;
    // The open link: the register's id on the bench generation it was opened on.
    QString FLinkRegister;
    QString FLinkKey;
    quint64 FLinkGeneration = 0;
    bool FLinked = false;
    int FLinkedPort = 0; // COM number held by the link; 0 for TCP
    int FLockedPort = 0; // COM number held by LockPort
    quint64 FLockGeneration = 0;
};
