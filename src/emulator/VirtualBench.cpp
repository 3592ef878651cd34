#include "emulator/VirtualBench.h"

#include "emulator/VirtualBenchPrivate.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <thread>

const QString TapeFullCut = QStringLiteral("<отрез>");
const QString TapePartialCut = QStringLiteral("<частичный отрез>");

QString VirtualCodeDescription(int ACode)
{
    using namespace VirtualResult;
    switch (ACode) {
    case Ok:
        return QStringLiteral("Ошибок нет");
    case NoLink:
        return QStringLiteral("Нет связи");
    case PortBusy:
        return QStringLiteral("Порт занят");
    case UnknownCommand:
        return QStringLiteral("Неизвестная команда, неверный формат посылки или неизвестные параметры");
    case FNWrongState:
        return QStringLiteral("Неверное состояние ФН");
    case FNNoData:
        return QStringLiteral("Запрошенные данные отсутствуют в ФН");
    case FNNoDocument:
        return QStringLiteral("Документ не открыт");
    case FNBadTag:
        return QStringLiteral("Некорректный реквизит");
    case FNBadINN:
        return QStringLiteral("Некорректный ИНН");
    case FNBadRNM:
        return QStringLiteral("Некорректный регистрационный номер ККТ");
    case ShiftOpen:
        return QStringLiteral("Смена открыта, операция невозможна");
    case BadParameter:
        return QStringLiteral("Некорректный параметр в команде");
    case NotSupported:
        return QStringLiteral("Команда не поддерживается в данной реализации ККТ");
    case SerialAlreadySet:
        return QStringLiteral("Заводской номер уже введен");
    case WrongPassword:
        return QStringLiteral("Неверный пароль");
    case NoField:
        return QStringLiteral("Поле таблицы не определено");
    case NoTable:
        return QStringLiteral("Таблица не определена");
    case BadRow:
        return QStringLiteral("Неверный номер ряда таблицы");
    case BadValue:
        return QStringLiteral("Недопустимое значение поля");
    case ReadOnlyField:
        return QStringLiteral("Поле доступно только для чтения");
    case PaperOut:
        return QStringLiteral("Нет чековой ленты");
    case DateBeforeLastDocument:
        return QStringLiteral("Дата и время раньше последнего документа ФН");
    default:
        break;
    }
    if (ACode < 0)
        return QStringLiteral("Нет связи (код ") + QString::number(ACode) + QLatin1Char(')');
    return QStringLiteral("Ошибка устройства (код ") + QString::number(ACode) + QLatin1Char(')');
}

// --- register behaviour ------------------------------------------------------------------------

namespace VirtualRegisterLogic {

QString SerialText(const TVirtualRegister &ARegister)
{
    return ARegister.Serial.isEmpty() ? QStringLiteral("0000000000") : ARegister.Serial;
}

bool HasOFDTable(const TVirtualRegister &ARegister)
{
    return ARegister.Model.Params.value(73).toInt() > 0;
}

QString FNStateName(TFNState AState)
{
    switch (AState) {
    case TFNState::NotRegistered:
        return QStringLiteral("notRegistered");
    case TFNState::Registered:
        return QStringLiteral("registered");
    case TFNState::ArchiveClosed:
        return QStringLiteral("archiveClosed");
    }
    return QString();
}

namespace {

int IntValue(const TVirtualRegister &R, int ATable, int AField)
{
    return R.Value(ATable, 1, AField).toInt();
}

bool ParseAddress(const QString &AText, quint8 AOctets[4])
{
    const QStringList Parts = AText.trimmed().split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return false;
    for (int I = 0; I < 4; ++I) {
        bool Ok = false;
        const int V = Parts[I].toInt(&Ok);
        if (!Ok || V < 0 || V > 255)
            return false;
        AOctets[I] = quint8(V);
    }
    return true;
}

QString AddressFromTable16(const TVirtualRegister &R, int AFirstField)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(IntValue(R, 16, AFirstField))
        .arg(IntValue(R, 16, AFirstField + 1))
        .arg(IntValue(R, 16, AFirstField + 2))
        .arg(IntValue(R, 16, AFirstField + 3));
}

// Whether the register's own network link is up, and since when.
bool LinkUp(const TRegisterState &S, qint64 *ASince)
{
    QString Address;
    int Port = 0;
    if (!NetworkAddress(S, &Address, &Port))
        return false;
    qint64 Since = S.NetChangedAt;
    if (S.DhcpStart >= 0)
        Since = qMax(Since, S.DhcpStart + qMax<qint64>(S.R.Network.DhcpDelay, 0));
    *ASince = Since;
    return true;
}

} // namespace

bool NetworkAddress(const TRegisterState &AState, QString *AAddress, int *APort)
{
    const TVirtualRegister &R = AState.R;
    if (!R.Powered || !R.Network.Connected || !R.Model.Table(16) || !R.Model.Table(21))
        return false;
    *APort = R.Value(21, 1, 4).toInt();
    if (IntValue(R, 21, 9) == 1) { // RNDIS: always a static address
        *AAddress = AddressFromTable16(R, 3);
        return true;
    }
    if (IntValue(R, 21, 6) == 1) { // WiFi
        if (!R.Model.Table(22) || R.Value(21, 1, 7).toString().isEmpty())
            return false;
        if (IntValue(R, 22, 1) == 1) {
            *AAddress = R.Value(22, 1, 2).toString().trimmed();
            return true;
        }
        if (!AState.DhcpObtained)
            return false;
        *AAddress = R.Network.DhcpAddress;
        return true;
    }
    if (IntValue(R, 16, 1) == 0 && !AState.DhcpObtained)
        return false;
    *AAddress = AddressFromTable16(R, 3);
    return true;
}

void Update(TRegisterState &AState, qint64 ANow, bool AOfdOnline, bool AViaDriver)
{
    TVirtualRegister &R = AState.R;
    const TVirtualNetwork &N = R.Network;
    if (AState.DhcpStart >= 0 && !AState.DhcpObtained && N.Connected && R.Powered
        && N.DhcpDelay >= 0 && ANow >= AState.DhcpStart + N.DhcpDelay) {
        AState.DhcpObtained = true;
        quint8 Ip[4] = {0, 0, 0, 0};
        if (ParseAddress(N.DhcpAddress, Ip) && R.Model.Table(16)) {
            const quint8 Gate[4] = {Ip[0], Ip[1], Ip[2], 1};
            const quint8 Mask[4] = {255, 255, 255, 0};
            for (int I = 0; I < 4; ++I) {
                R.Values[TVirtualRegister::TableKey(16, 1, 3 + I)] = qint64(Ip[I]);
                R.Values[TVirtualRegister::TableKey(16, 1, 7 + I)] = qint64(Gate[I]);
                R.Values[TVirtualRegister::TableKey(16, 1, 11 + I)] = qint64(Mask[I]);
                R.Values[TVirtualRegister::TableKey(16, 1, 15 + I)] = qint64(Gate[I]);
            }
        }
    }
    if (R.FN.Unsent <= 0 || !AOfdOnline || !N.OfdReachable || N.OfdSendDelay < 0)
        return;
    qint64 Since = 0;
    if (HasOFDTable(R)) {
        const int OFDTable = R.RealTable(19);
        // The register sends by itself once its network link was set up for the ОФД.
        if (R.Value(OFDTable, 1, 1).toString().trimmed().isEmpty() || IntValue(R, 21, 3) != 1
            || !LinkUp(AState, &Since))
            return;
    } else if (!AViaDriver) {
        return; // this model sends only through the driver on the computer
    }
    if (ANow >= qMax(Since, AState.LastDocAt) + N.OfdSendDelay)
        R.FN.Unsent = 0;
}

QVariant ReadValue(const TRegisterState &AState, int ATable, int ARow, int AField)
{
    const TVirtualRegister &R = AState.R;
    if (ATable == R.RealTable(18) && AField == 1)
        return SerialText(R);
    if (ATable == 16 && AField == 2) {
        if (IntValue(R, 16, 1) != 0)
            return qint64(0);
        return qint64(AState.DhcpObtained ? 10 : 1);
    }
    return R.Value(ATable, ARow, AField);
}

void WriteValue(TRegisterState &AState, int ATable, int ARow, int AField, const QVariant &AValue,
                qint64 ANow)
{
    AState.R.Values[TVirtualRegister::TableKey(ATable, ARow, AField)] = AValue;
    const bool Network = ATable == 16 || ATable == 21 || ATable == 22
                         || ATable == AState.R.RealTable(19);
    if (!Network)
        return;
    AState.NetChangedAt = ANow;
    if ((ATable == 16 || ATable == 22) && AField == 1) {
        if (AValue.toInt() == 0) {
            AState.DhcpStart = ANow;
            AState.DhcpObtained = false;
        } else if (ATable == 16) {
            AState.DhcpStart = -1;
            AState.DhcpObtained = false;
        }
    }
}

} // namespace VirtualRegisterLogic

QString DefaultVirtualPortName(int AComNumber)
{
    return QStringLiteral("Виртуальный порт ККТ (COM") + QString::number(AComNumber)
           + QLatin1Char(')');
}

// --- the bench ---------------------------------------------------------------------------------

TRegisterState *TVirtualBench::TPrivate::Find(const QString &AId)
{
    for (TRegisterState &S : Registers)
        if (S.R.Id == AId)
            return &S;
    return nullptr;
}

const TRegisterState *TVirtualBench::TPrivate::Find(const QString &AId) const
{
    for (const TRegisterState &S : Registers)
        if (S.R.Id == AId)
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
    S.R = ARegister;
    S.NetChangedAt = ANow;
    S.LastDocAt = ANow;
    if (S.R.Model.Table(16) && S.R.Value(16, 1, 1).toInt() == 0)
        S.DhcpStart = ANow;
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
    Log.clear();
    Faults.clear();
    DialogCalls = 0;
    for (TRegisterState &S : Registers) {
        S.NetChangedAt = 0;
        S.LastDocAt = 0;
        S.DhcpStart = (S.R.Model.Table(16) && S.R.Value(16, 1, 1).toInt() == 0) ? 0 : -1;
        S.DhcpObtained = false;
    }
    PortReleased.notify_all();
}

TVirtualBench::TVirtualBench() : d(new TPrivate)
{
    d->Timer.start();
    Reset();
}

TVirtualBench::~TVirtualBench()
{
    delete d;
}

TVirtualBench &VirtualBench()
{
    // Never destroyed: driver objects may outlive every other static at program end.
    static TVirtualBench *Bench = new TVirtualBench;
    return *Bench;
}

void TVirtualBench::Reset()
{
    std::lock_guard Lock(d->Mutex);
    d->Apply(DefaultContents(), QString());
    d->OfdOnline = true;
}

void TVirtualBench::ResetForTest(double AScale)
{
    std::lock_guard Lock(d->Mutex);
    TPrivate::TContents C = DefaultContents();
    C.Scale = AScale;
    d->Apply(std::move(C), QString());
    d->DialogEnabled = false;
    d->OfdOnline = false;
}

void TVirtualBench::Clear()
{
    std::lock_guard Lock(d->Mutex);
    TPrivate::TContents C;
    C.Scale = d->Scale;
    C.Settings = d->Settings;
    C.Installed = d->Installed;
    d->Apply(std::move(C), QString());
}

QString TVirtualBench::FileName() const
{
    std::lock_guard Lock(d->Mutex);
    return d->FileName;
}

bool TVirtualBench::SaveRequested() const
{
    std::lock_guard Lock(d->Mutex);
    return d->SaveRequested;
}

void TVirtualBench::AddRegister(const TVirtualRegister &ARegister)
{
    std::lock_guard Lock(d->Mutex);
    const qint64 Now = d->Now();
    if (TRegisterState *S = d->Find(ARegister.Id))
        *S = NewState(ARegister, Now);
    else
        d->Registers.append(NewState(ARegister, Now));
}

void TVirtualBench::AddPort(int AComNumber, const QString &ARegisterId, const QString &AFriendlyName)
{
    std::lock_guard Lock(d->Mutex);
    const QString Name = AFriendlyName.isEmpty() ? DefaultVirtualPortName(AComNumber) : AFriendlyName;
    if (!ARegisterId.isEmpty())
        for (TVirtualPort &P : d->Ports)
            if (P.RegisterId == ARegisterId)
                P.RegisterId.clear();
    if (TVirtualPort *P = d->FindPort(AComNumber)) {
        P->FriendlyName = Name;
        P->RegisterId = ARegisterId;
    } else {
        d->Ports.append({AComNumber, Name, ARegisterId});
    }
}

void TVirtualBench::RemovePort(int AComNumber)
{
    std::lock_guard Lock(d->Mutex);
    d->Ports.removeIf([&](const TVirtualPort &P) { return P.ComNumber == AComNumber; });
}

void TVirtualBench::AttachToPort(const QString &ARegisterId, int AComNumber)
{
    QString Name;
    {
        std::lock_guard Lock(d->Mutex);
        if (TVirtualPort *P = d->FindPort(AComNumber))
            Name = P->FriendlyName;
    }
    AddPort(AComNumber, ARegisterId, Name);
}

void TVirtualBench::SetPortHeld(int AComNumber, bool AHeld)
{
    std::lock_guard Lock(d->Mutex);
    if (TVirtualPort *P = d->FindPort(AComNumber))
        P->Held = AHeld;
}

QStringList TVirtualBench::RegisterIds() const
{
    std::lock_guard Lock(d->Mutex);
    QStringList Result;
    for (const TRegisterState &S : d->Registers)
        Result.append(S.R.Id);
    return Result;
}

bool TVirtualBench::HasRegister(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    return d->Find(AId) != nullptr;
}

TVirtualRegister TVirtualBench::Register(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(d)->Find(AId);
    if (!S)
        return TVirtualRegister();
    VirtualRegisterLogic::Update(*S, d->Now(), d->OfdOnline);
    return S->R;
}

bool TVirtualBench::EditRegister(const QString &AId,
                                 const std::function<void(TVirtualRegister &)> &AEdit)
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = d->Find(AId);
    if (!S)
        return false;
    const int OldDhcp = S->R.Model.Table(16) ? S->R.Value(16, 1, 1).toInt() : -1;
    AEdit(S->R);
    const int NewDhcp = S->R.Model.Table(16) ? S->R.Value(16, 1, 1).toInt() : -1;
    if (OldDhcp != NewDhcp) {
        S->DhcpStart = NewDhcp == 0 ? d->Now() : -1;
        S->DhcpObtained = false;
    }
    return true;
}

QList<TVirtualPort> TVirtualBench::Ports() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Ports;
}

QStringList TVirtualBench::PortFriendlyNames() const
{
    std::lock_guard Lock(d->Mutex);
    QStringList Result;
    for (const TVirtualPort &P : d->Ports)
        Result.append(P.FriendlyName);
    return Result;
}

QVariant TVirtualBench::TableValue(const QString &AId, int ATable, int ARow, int AField) const
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(d)->Find(AId);
    if (!S)
        return QVariant();
    VirtualRegisterLogic::Update(*S, d->Now(), d->OfdOnline);
    return VirtualRegisterLogic::ReadValue(*S, ATable, ARow, AField);
}

void TVirtualBench::SetTableValue(const QString &AId, int ATable, int ARow, int AField,
                                  const QVariant &AValue)
{
    std::lock_guard Lock(d->Mutex);
    if (TRegisterState *S = d->Find(AId))
        VirtualRegisterLogic::WriteValue(*S, ATable, ARow, AField, AValue, d->Now());
}

QStringList TVirtualBench::Tape(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    const TRegisterState *S = d->Find(AId);
    return S ? S->R.Tape : QStringList();
}

TVirtualFiscalStorage TVirtualBench::FiscalStorage(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = const_cast<TPrivate *>(d)->Find(AId);
    if (!S)
        return TVirtualFiscalStorage();
    VirtualRegisterLogic::Update(*S, d->Now(), d->OfdOnline);
    return S->R.FN;
}

void TVirtualBench::SetFNState(const QString &AId, TFNState AState)
{
    std::lock_guard Lock(d->Mutex);
    if (TRegisterState *S = d->Find(AId))
        S->R.FN.State = AState;
}

void TVirtualBench::SetUnsent(const QString &AId, int ACount)
{
    std::lock_guard Lock(d->Mutex);
    if (TRegisterState *S = d->Find(AId)) {
        S->R.FN.Unsent = ACount;
        S->LastDocAt = d->Now();
    }
}

void TVirtualBench::ReplaceFiscalStorage(const QString &AId)
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = d->Find(AId);
    if (!S)
        return;
    const QString Old = S->R.FN.Serial;
    TVirtualFiscalStorage FN;
    FN.Version = S->R.FN.Version;
    // The next serial number of the same series.
    const qulonglong Number = Old.right(6).toULongLong() + 1;
    FN.Serial = Old.left(qMax(0, int(Old.size()) - 6))
                + QStringLiteral("%1").arg(Number % 1000000, 6, 10, QLatin1Char('0'));
    S->R.FN = FN;
}

// --- log and faults ------------------------------------------------------------------------------

QList<TVirtualLogEntry> TVirtualBench::LogEntries() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Log;
}

QStringList TVirtualBench::Log() const
{
    std::lock_guard Lock(d->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : d->Log)
        Result.append(E.Text());
    return Result;
}

QStringList TVirtualBench::Log(const QString &ARegisterId) const
{
    std::lock_guard Lock(d->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : d->Log)
        if (E.RegisterId == ARegisterId)
            Result.append(E.Text());
    return Result;
}

QStringList TVirtualBench::LogOfDriver(int ADriverId) const
{
    std::lock_guard Lock(d->Mutex);
    QStringList Result;
    for (const TVirtualLogEntry &E : d->Log)
        if (E.DriverId == ADriverId)
            Result.append(E.Text());
    return Result;
}

void TVirtualBench::ClearLog()
{
    std::lock_guard Lock(d->Mutex);
    d->Log.clear();
}

void TVirtualBench::InjectFault(const TVirtualFault &AFault)
{
    std::lock_guard Lock(d->Mutex);
    d->Faults.append(AFault);
}

void TVirtualBench::InjectFault(const QString &AMethod, int ACode, bool AOnce,
                                const QString &ADescription)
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
    std::lock_guard Lock(d->Mutex);
    d->Faults.clear();
}

// --- time ----------------------------------------------------------------------------------------

double TVirtualBench::TimeScale() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Scale;
}

void TVirtualBench::SetTimeScale(double AScale)
{
    if (!(AScale > 0))
        return;
    std::lock_guard Lock(d->Mutex);
    d->SimBase = d->Now();
    d->Timer.restart();
    d->Scale = AScale;
}

qint64 TVirtualBench::Now() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Now();
}

void TVirtualBench::AdvanceTime(qint64 AMilliseconds)
{
    if (AMilliseconds <= 0)
        return;
    std::lock_guard Lock(d->Mutex);
    d->SimBase += AMilliseconds;
}

void TVirtualBench::Sleep(qint64 AMilliseconds) const
{
    std::chrono::microseconds Real;
    {
        std::lock_guard Lock(d->Mutex);
        Real = d->RealDuration(AMilliseconds);
    }
    std::this_thread::sleep_for(Real);
}

QDateTime TVirtualBench::CurrentDateTime() const
{
    std::lock_guard Lock(d->Mutex);
    return d->ClockNow();
}

void TVirtualBench::SetCurrentDateTime(const QDateTime &ADateTime)
{
    std::lock_guard Lock(d->Mutex);
    d->SetClock(ADateTime);
}

QDateTime TVirtualBench::RegisterDateTime(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    const TRegisterState *S = d->Find(AId);
    return S ? d->RegisterClock(S->R) : d->ClockNow();
}

// --- driver settings -----------------------------------------------------------------------------

TVirtualDriverSettings TVirtualBench::DriverSettings() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Settings;
}

void TVirtualBench::SetDriverSettings(const TVirtualDriverSettings &ASettings)
{
    std::lock_guard Lock(d->Mutex);
    d->Settings = ASettings;
}

void TVirtualBench::SetDriverVersion(int AMajor, int AMinor, int ARelease, int ABuild)
{
    std::lock_guard Lock(d->Mutex);
    d->Settings.MajorVersion = AMajor;
    d->Settings.MinorVersion = AMinor;
    d->Settings.Release = ARelease;
    d->Settings.Build = ABuild;
}

bool TVirtualBench::DriverInstalled() const
{
    std::lock_guard Lock(d->Mutex);
    return d->Installed;
}

void TVirtualBench::SetDriverInstalled(bool AInstalled)
{
    std::lock_guard Lock(d->Mutex);
    d->Installed = AInstalled;
}

bool TVirtualBench::PropertiesDialogEnabled() const
{
    std::lock_guard Lock(d->Mutex);
    return d->DialogEnabled;
}

void TVirtualBench::SetPropertiesDialogEnabled(bool AEnabled)
{
    std::lock_guard Lock(d->Mutex);
    d->DialogEnabled = AEnabled;
}

bool TVirtualBench::OfdOnline() const
{
    std::lock_guard Lock(d->Mutex);
    return d->OfdOnline;
}

void TVirtualBench::SetOfdOnline(bool AOnline)
{
    std::lock_guard Lock(d->Mutex);
    d->OfdOnline = AOnline;
}

int TVirtualBench::PropertiesDialogCalls() const
{
    std::lock_guard Lock(d->Mutex);
    return d->DialogCalls;
}
