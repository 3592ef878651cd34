#include "emulator/VirtualBench.h"

#include "emulator/VirtualBenchPrivate.h"
#include "registration/RegCodes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <thread>

QString DefaultVirtualPortName(int AComNumber)
{
    return QStringLiteral("Виртуальный порт ККТ (COM") + QString::number(AComNumber) + QLatin1Char(')');
}

// --- the bench ---------------------------------------------------------------------------------

TRegisterState *TVirtualBench::TPrivate::Find(const QString &AId)
{
    for (TRegisterState &S : Registers)
        if (S.Register.Id == AId)
            return &S;
    return nullptr;
}

const TRegisterState *TVirtualBench::TPrivate::Find(const QString &AId) const
{
    for (const TRegisterState &S : Registers)
        if (S.Register.Id == AId)
            return &S;
    return nullptr;
}

TVirtualPort *TVirtualBench::TPrivate::FindPort(int AComNumber)
{
    for (TVirtualPort &P : Ports)
        if (P.ComNumber == AComNumber)
            return &P;
    return nullptr;
}

namespace {

TRegisterState NewState(const TVirtualRegister &ARegister, qint64 ANow)
{
    TRegisterState S;
    S.Register = ARegister;
    S.LastDocAt = ANow;
    VirtualRegisterLogic::ApplyNetwork(S, ANow);
    return S;
}

TVirtualBench::TPrivate::TContents DefaultContents()
{
    TVirtualBench::TPrivate::TContents C;
    TVirtualRegister K1 = MakeVirtualRegister(QStringLiteral("kkt1"), VirtualModelWithOFD);
    K1.FN.Serial = QStringLiteral("9999078900004312");
    K1.Baudrate = 115200;
    TVirtualRegister K2 = MakeVirtualRegister(QStringLiteral("kkt2"), VirtualModelAltLayout);
    K2.Serial = QStringLiteral("0123456789");
    K2.FN.Serial = QStringLiteral("9999078900007781");
    K2.TcpAddress = QStringLiteral("127.0.0.1");
    K2.TcpPort = 7778;
    K2.Network.DhcpAddress = QStringLiteral("192.168.1.11");
    C.Registers = {NewState(K1, 0), NewState(K2, 0)};
    C.Ports = {{3, DefaultVirtualPortName(3), QStringLiteral("kkt1")}, {4, DefaultVirtualPortName(4), QString()}};
    return C;
}

} // namespace

void TVirtualBench::TPrivate::Apply(TContents &&AContents, const QString &AFileName)
{
    ++Generation;
    Registers = std::move(AContents.Registers);
    Ports = std::move(AContents.Ports);
    Settings = AContents.Settings;
    Installed = AContents.Installed;
    Scale = AContents.Scale > 0 ? AContents.Scale : 1.0;
    SimBase = 0;
    Timer.start();
    SetClock(AContents.Clock.isValid() ? AContents.Clock : QDateTime::currentDateTime());
    SaveRequested = AContents.SaveRequested;
    FileName = AFileName;
    FilePassword = Settings.Password;
    FileSysAdminPassword = Settings.SysAdminPassword;
    OpenBy.clear();
    LockedBy.clear();
    TcpSessionOf.clear();
    Log.clear();
    Faults.clear();
    DialogCalls = 0;
    // Every register has just been switched on.
    for (TRegisterState &S : Registers) {
        if (!S.Register.PendingSerial.isEmpty())
            S.Register.Serial = S.Register.PendingSerial;
        S.Register.PendingSerial.clear();
        S.LastDocAt = 0;
        S.RestartEnd = -1;
        VirtualRegisterLogic::ApplyNetwork(S, 0);
    }
    PortReleased.notify_all();
}

TVirtualBench::TVirtualBench() : Inside(new TPrivate)
{
    Inside->Timer.start();
    Reset();
}

TVirtualBench::~TVirtualBench()
{
    delete Inside;
}

TVirtualBench &VirtualBench()
{
    // Never destroyed: driver objects may outlive every other static at program end.
    static TVirtualBench *Bench = new TVirtualBench;
    return *Bench;
}

void TVirtualBench::Reset()
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Apply(DefaultContents(), QString());
    Inside->OfdOnline = true;
}

void TVirtualBench::ResetForTest(double AScale)
{
    std::lock_guard Lock(Inside->Mutex);
    TPrivate::TContents C = DefaultContents();
    C.Scale = AScale;
    Inside->Apply(std::move(C), QString());
    Inside->DialogEnabled = false;
    Inside->OfdOnline = false;
}

void TVirtualBench::Clear()
{
    std::lock_guard Lock(Inside->Mutex);
    TPrivate::TContents C;
    C.Scale = Inside->Scale;
    C.Settings = Inside->Settings;
    C.Installed = Inside->Installed;
    Inside->Apply(std::move(C), QString());
}

QString TVirtualBench::FileName() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->FileName;
}

bool TVirtualBench::SaveRequested() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->SaveRequested;
}

void TVirtualBench::AddRegister(const TVirtualRegister &ARegister)
{
    std::lock_guard Lock(Inside->Mutex);
    const qint64 Now = Inside->Now();
    if (TRegisterState *S = Inside->Find(ARegister.Id))
        *S = NewState(ARegister, Now);
    else
        Inside->Registers.append(NewState(ARegister, Now));
}

void TVirtualBench::AddPort(int AComNumber, const QString &ARegisterId, const QString &AFriendlyName)
{
    std::lock_guard Lock(Inside->Mutex);
    const QString Name = AFriendlyName.isEmpty() ? DefaultVirtualPortName(AComNumber) : AFriendlyName;
    if (!ARegisterId.isEmpty())
        for (TVirtualPort &P : Inside->Ports)
            if (P.RegisterId == ARegisterId)
                P.RegisterId.clear();
    if (TVirtualPort *P = Inside->FindPort(AComNumber)) {
        P->FriendlyName = Name;
        P->RegisterId = ARegisterId;
    } else {
        Inside->Ports.append({AComNumber, Name, ARegisterId});
    }
}

void TVirtualBench::AttachToPort(const QString &ARegisterId, int AComNumber)
{
    QString Name;
    {
        std::lock_guard Lock(Inside->Mutex);
        if (TVirtualPort *P = Inside->FindPort(AComNumber))
            Name = P->FriendlyName;
    }
    AddPort(AComNumber, ARegisterId, Name);
}

void TVirtualBench::SetPortHeld(int AComNumber, bool AHeld)
{
    std::lock_guard Lock(Inside->Mutex);
    if (TVirtualPort *P = Inside->FindPort(AComNumber))
        P->Held = AHeld;
}

QStringList TVirtualBench::RegisterIds() const
{
    std::lock_guard Lock(Inside->Mutex);
    QStringList Result;
    for (const TRegisterState &S : Inside->Registers)
        Result.append(S.Register.Id);
    return Result;
}

TVirtualRegister TVirtualBench::Register(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(Inside)->Find(AId);
    if (!S)
        return TVirtualRegister();
    VirtualRegisterLogic::Update(*S, Inside->Now(), Inside->OfdOnline);
    return S->Register;
}

bool TVirtualBench::EditRegister(const QString &AId, const std::function<void(TVirtualRegister &)> &AEdit)
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = Inside->Find(AId);
    if (!S)
        return false;
    const QMap<quint64, QVariant> Old = S->Register.Values;
    AEdit(S->Register);
    VirtualRegisterLogic::ApplyNetworkChanges(*S, Old, Inside->Now());
    return true;
}

QList<TVirtualPort> TVirtualBench::Ports() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Ports;
}

QStringList TVirtualBench::PortFriendlyNames() const
{
    std::lock_guard Lock(Inside->Mutex);
    QStringList Result;
    for (const TVirtualPort &P : Inside->Ports)
        Result.append(P.FriendlyName);
    return Result;
}

QVariant TVirtualBench::TableValue(const QString &AId, int ATable, int ARow, int AField) const
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(Inside)->Find(AId);
    if (!S)
        return QVariant();
    VirtualRegisterLogic::Update(*S, Inside->Now(), Inside->OfdOnline);
    return VirtualRegisterLogic::ReadValue(*S, ATable, ARow, AField);
}

void TVirtualBench::SetTableValue(const QString &AId, int ATable, int ARow, int AField, const QVariant &AValue)
{
    std::lock_guard Lock(Inside->Mutex);
    if (TRegisterState *S = Inside->Find(AId)) {
        const QMap<quint64, QVariant> Old = S->Register.Values;
        VirtualRegisterLogic::WriteValue(*S, ATable, ARow, AField, AValue, Inside->Now());
        VirtualRegisterLogic::ApplyNetworkChanges(*S, Old, Inside->Now());
        S->NetWritten.remove(TVirtualRegister::TableKey(ATable, ARow, AField));
    }
}

QStringList TVirtualBench::Tape(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    const TRegisterState *S = Inside->Find(AId);
    return S ? S->Register.Tape : QStringList();
}

TVirtualFiscalStorage TVirtualBench::FiscalStorage(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(Inside)->Find(AId);
    if (!S)
        return TVirtualFiscalStorage();
    VirtualRegisterLogic::Update(*S, Inside->Now(), Inside->OfdOnline);
    return S->Register.FN;
}

void TVirtualBench::SetFNState(const QString &AId, TFNState AState)
{
    std::lock_guard Lock(Inside->Mutex);
    if (TRegisterState *S = Inside->Find(AId))
        S->Register.FN.State = AState;
}

void TVirtualBench::SetUnsent(const QString &AId, int ACount)
{
    std::lock_guard Lock(Inside->Mutex);
    if (TRegisterState *S = Inside->Find(AId)) {
        S->Register.FN.Unsent = ACount;
        S->LastDocAt = Inside->Now();
        if (ACount <= 0)
            S->Register.FN.FirstUnsent = QDateTime();
        else if (!S->Register.FN.FirstUnsent.isValid())
            S->Register.FN.FirstUnsent = Inside->RegisterClock(S->Register);
    }
}

void TVirtualBench::ReplaceFiscalStorage(const QString &AId)
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = Inside->Find(AId);
    if (!S)
        return;
    const QString Old = S->Register.FN.Serial;
    TVirtualFiscalStorage FN;
    FN.Version = S->Register.FN.Version;
    FN.ValidUntil = Inside->ClockNow().date().addMonths(36);
    // The next serial number of the same series.
    const qulonglong Number = Old.right(6).toULongLong() + 1;
    FN.Serial =
        Old.left(qMax(0, int(Old.size()) - 6)) + QStringLiteral("%1").arg(Number % 1000000, 6, 10, QLatin1Char('0'));
    S->Register.FN = FN;
}

void TVirtualBench::RestartRegister(const QString &AId, bool AWait)
{
    {
        std::lock_guard Lock(Inside->Mutex);
        TRegisterState *S = Inside->Find(AId);
        if (!S)
            return;
        VirtualRegisterLogic::Restart(*S, Inside->Now());
        Inside->TcpSessionOf.remove(AId);
        Inside->PortReleased.notify_all();
    }
    while (AWait && IsRestarting(AId))
        Sleep(50);
}

bool TVirtualBench::IsRestarting(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    const TRegisterState *S = Inside->Find(AId);
    return S && S->RestartEnd >= 0 && Inside->Now() < S->RestartEnd;
}

TVirtualRegisterStatus TVirtualBench::RegisterStatus(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    const TRegisterState *S = Inside->Find(AId);
    if (!S || !S->Register.Powered)
        return TVirtualRegisterStatus::Off;
    if (S->RestartEnd >= 0 && Inside->Now() < S->RestartEnd)
        return TVirtualRegisterStatus::Restarting;
    if (!S->Register.PendingSerial.isEmpty())
        return TVirtualRegisterStatus::SerialPending;
    for (const quint64 Key : S->NetWritten)
        if (S->Register.Values.value(Key) != S->Net.value(Key))
            return TVirtualRegisterStatus::NetworkPending;
    return TVirtualRegisterStatus::Working;
}

void TVirtualBench::SetPowered(const QString &AId, bool APowered)
{
    std::lock_guard Lock(Inside->Mutex);
    TRegisterState *S = Inside->Find(AId);
    if (!S || S->Register.Powered == APowered)
        return;
    S->Register.Powered = APowered;
    if (APowered)
        VirtualRegisterLogic::Restart(*S, Inside->Now());
    else
        S->RestartEnd = -1;
    Inside->TcpSessionOf.remove(AId);
    Inside->PortReleased.notify_all();
}

// --- log and faults ------------------------------------------------------------------------------

QList<TVirtualLogEntry> TVirtualBench::LogEntries() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Log;
}

QStringList TVirtualBench::Log() const
{
    std::lock_guard Lock(Inside->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : Inside->Log)
        Result.append(E.Text());
    return Result;
}

QStringList TVirtualBench::Log(const QString &ARegisterId) const
{
    std::lock_guard Lock(Inside->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : Inside->Log)
        if (E.RegisterId == ARegisterId)
            Result.append(E.Text());
    return Result;
}

QStringList TVirtualBench::LogOfDriver(int ADriverId) const
{
    std::lock_guard Lock(Inside->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : Inside->Log)
        if (E.DriverId == ADriverId)
            Result.append(E.Text());
    return Result;
}

void TVirtualBench::ClearLog()
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Log.clear();
}

void TVirtualBench::InjectFault(const TVirtualFault &AFault)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Faults.append(AFault);
}

void TVirtualBench::InjectFault(const QString &AMethod, int ACode, bool AOnce, const QString &ADescription)
{
    TVirtualFault F;
    F.Method = AMethod;
    F.Code = ACode;
    F.Once = AOnce;
    F.Description = ADescription;
    InjectFault(F);
}

void TVirtualBench::ClearFaults()
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Faults.clear();
}

// --- time ----------------------------------------------------------------------------------------

double TVirtualBench::TimeScale() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Scale;
}

void TVirtualBench::SetTimeScale(double AScale)
{
    if (!(AScale > 0))
        return;
    std::lock_guard Lock(Inside->Mutex);
    Inside->SimBase = Inside->Now();
    Inside->Timer.restart();
    Inside->Scale = AScale;
}

qint64 TVirtualBench::Now() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Now();
}

void TVirtualBench::AdvanceTime(qint64 AMilliseconds)
{
    if (AMilliseconds <= 0)
        return;
    std::lock_guard Lock(Inside->Mutex);
    Inside->SimBase += AMilliseconds;
}

void TVirtualBench::Sleep(qint64 AMilliseconds) const
{
    std::chrono::microseconds Real;
    {
        std::lock_guard Lock(Inside->Mutex);
        Real = Inside->RealDuration(AMilliseconds);
    }
    std::this_thread::sleep_for(Real);
}

QDateTime TVirtualBench::CurrentDateTime() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->ClockNow();
}

void TVirtualBench::SetCurrentDateTime(const QDateTime &ADateTime)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->SetClock(ADateTime);
}

QDateTime TVirtualBench::RegisterDateTime(const QString &AId) const
{
    std::lock_guard Lock(Inside->Mutex);
    const TRegisterState *S = Inside->Find(AId);
    return S ? Inside->RegisterClock(S->Register) : Inside->ClockNow();
}

// --- driver settings -----------------------------------------------------------------------------

TVirtualDriverSettings TVirtualBench::DriverSettings() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Settings;
}

void TVirtualBench::SetDriverSettings(const TVirtualDriverSettings &ASettings)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Settings = ASettings;
}

void TVirtualBench::SetDriverVersion(int AMajor, int AMinor, int ARelease, int ABuild)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Settings.MajorVersion = AMajor;
    Inside->Settings.MinorVersion = AMinor;
    Inside->Settings.Release = ARelease;
    Inside->Settings.Build = ABuild;
}

bool TVirtualBench::DriverInstalled() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->Installed;
}

void TVirtualBench::SetDriverInstalled(bool AInstalled)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->Installed = AInstalled;
}

void TVirtualBench::SetPropertiesDialogEnabled(bool AEnabled)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->DialogEnabled = AEnabled;
}

void TVirtualBench::SetOfdOnline(bool AOnline)
{
    std::lock_guard Lock(Inside->Mutex);
    Inside->OfdOnline = AOnline;
}

int TVirtualBench::PropertiesDialogCalls() const
{
    std::lock_guard Lock(Inside->Mutex);
    return Inside->DialogCalls;
}
