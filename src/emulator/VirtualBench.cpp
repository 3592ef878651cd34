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
    case FNExpired:
        return QStringLiteral("Истек срок действия ФН");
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
    case FNINNChanged:
        return QStringLiteral("ИНН отличается от ИНН регистрации ФН: для нового налогоплательщика нужен новый ФН");
    case FNReasonNeedsNewFN:
        return QStringLiteral("Причина \"Замена ФН\" невозможна без замены ФН");
    case ShiftOpen:
        return QStringLiteral("Смена открыта, операция невозможна");
    case DocumentOpen:
        return QStringLiteral("Открыт документ, команда не относится к нему");
    case BadTaxSystem:
        return QStringLiteral("Неверные системы налогообложения");
    case BadWorkMode:
        return QStringLiteral("Неверный режим работы");
    case NoUserName:
        return QStringLiteral("Не задано наименование пользователя");
    case NoAddress:
        return QStringLiteral("Не задан адрес расчетов");
    case NoPayPlace:
        return QStringLiteral("Не задано место расчетов");
    case NoAutomatNumber:
        return QStringLiteral("Не задан номер автомата");
    case FFDNotSupported:
        return QStringLiteral("Версия ФФД не поддерживается ККТ");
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
    case NoSerial:
        return QStringLiteral("Не введен заводской номер ККТ");
    case RestartNeeded:
        return QStringLiteral("Заводской номер вступит в силу после перезагрузки ККТ");
    case FNNoChangeReasons:
        return QStringLiteral("Не указаны причины изменения сведений о ККТ");
    case FNNoNewFNReason:
        return QStringLiteral("Не указана причина «Замена ФН» при замене ФН");
    case FNNoFFDReason:
        return QStringLiteral("Не указана причина «Изменение версии ФФД»");
    case FNBadConditions:
        return QStringLiteral("Некорректные признаки условий применения ККТ");
    case NoOFDINN:
        return QStringLiteral("Не задан ИНН ОФД");
    case FNBadOFDINN:
        return QStringLiteral("Некорректный ИНН ОФД");
    case FNBadCashierINN:
        return QStringLiteral("Некорректный ИНН кассира");
    case AutonomousInternet:
        return QStringLiteral("Автономный режим несовместим с расчетами в сети Интернет");
    case FNFFDLowered:
        return QStringLiteral("Версия ФФД не может быть понижена без замены ФН");
    default:
        break;
    }
    if (ACode < 0)
        return QStringLiteral("Нет связи (код ") + QString::number(ACode) + QLatin1Char(')');
    return QStringLiteral("Ошибка устройства (код ") + QString::number(ACode) + QLatin1Char(')');
}

QList<int> VirtualResultCodes()
{
    using namespace VirtualResult;
    return {NoLink,
            PortBusy,
            UnknownCommand,
            FNWrongState,
            FNExpired,
            FNNoData,
            FNNoDocument,
            FNBadTag,
            FNBadINN,
            FNBadRNM,
            FNINNChanged,
            FNReasonNeedsNewFN,
            ShiftOpen,
            DocumentOpen,
            BadTaxSystem,
            BadWorkMode,
            NoUserName,
            NoAddress,
            NoPayPlace,
            NoAutomatNumber,
            FFDNotSupported,
            BadParameter,
            NotSupported,
            SerialAlreadySet,
            WrongPassword,
            NoField,
            NoTable,
            BadRow,
            BadValue,
            ReadOnlyField,
            PaperOut,
            NoSerial,
            RestartNeeded,
            FNNoChangeReasons,
            FNNoNewFNReason,
            FNNoFFDReason,
            FNBadConditions,
            NoOFDINN,
            FNBadOFDINN,
            FNBadCashierINN,
            AutonomousInternet,
            FNFFDLowered,
            DateBeforeLastDocument};
}

qint64 VirtualCommandTime(const QString &AMethod, int ATextBytes, int ABaudrate, int APrintedLines, bool AAnswered)
{
    // A command and its answer: a frame of some 16 bytes each way plus the text it carries, ten
    // bits a byte on a serial line; a network adds a millisecond.
    const qint64 Bytes = 32 + qMax(0, ATextBytes);
    const qint64 Line = ABaudrate > 0 ? (Bytes * 10 * 1000 + ABaudrate - 1) / ABaudrate : 1;
    if (!AAnswered)
        return Line + 5;
    static const QMap<QString, qint64> Work = {
        {QStringLiteral("SetSerialNumber"), 100},
        {QStringLiteral("FNGetSerial"), 20},
        {QStringLiteral("FNGetVersion"), 20},
        {QStringLiteral("FNGetStatus"), 20},
        {QStringLiteral("FNFindDocument"), 30},
        {QStringLiteral("FNGetCurrentSessionParams"), 20},
        {QStringLiteral("FNGetFiscalizationResult"), 30},
        {QStringLiteral("FNGetInfoExchangeStatus"), 20},
        {QStringLiteral("FNGetExpirationTime"), 20},
        {QStringLiteral("FNBeginRegistrationReport"), 100},
        {QStringLiteral("FNSendTag"), 30},
        {QStringLiteral("FNBuildRegistrationReport"), 3000}, // built and signed by the storage
        {QStringLiteral("FNBuildReregistrationReport"), 3000},
        {QStringLiteral("FNCancelDocument"), 100},
        {QStringLiteral("FNCloseFiscalMode"), 3000},
        {QStringLiteral("PrintString"), 40},
        {QStringLiteral("CutCheck"), 300},
    };
    return Line + Work.value(AMethod, 5) + 40 * qMax(0, APrintedLines);
}

int VirtualFNWarningFlags(const TVirtualFiscalStorage &AFN, const QDateTime &ANow)
{
    int Flags = 0;
    const qint64 DaysLeft = AFN.ValidUntil.isValid() ? ANow.date().daysTo(AFN.ValidUntil) : 1000000;
    if (AFN.UrgentReplacement || DaysLeft <= 3)
        Flags |= FNWarning::UrgentReplacement;
    if (DaysLeft <= 30)
        Flags |= FNWarning::ValidityEnding;
    if (AFN.MemoryNearlyFull)
        Flags |= FNWarning::MemoryNearlyFull;
    if (AFN.Unsent > 0 && AFN.FirstUnsent.isValid() && AFN.FirstUnsent.daysTo(ANow) >= 30)
        Flags |= FNWarning::UnsentLimit;
    return Flags;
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

namespace {

// The network settings in force.
QVariant NetValue(const TRegisterState &S, int ATable, int AField)
{
    return S.Net.value(TVirtualRegister::TableKey(ATable, 1, AField));
}

int NetInt(const TRegisterState &S, int ATable, int AField)
{
    return NetValue(S, ATable, AField).toInt();
}

// Whether the settings in force take the address by DHCP.
bool UsesDhcp(const TRegisterState &S)
{
    if (!S.R.Model.Table(16) || NetInt(S, 21, 9) == 1)
        return false;
    if (NetInt(S, 21, 6) == 1)
        return S.R.Model.Table(22) && NetInt(S, 22, 1) == 0;
    return NetInt(S, 16, 1) == 0;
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

QString AddressFromTable16(const TRegisterState &S, int AFirstField)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(NetInt(S, 16, AFirstField))
        .arg(NetInt(S, 16, AFirstField + 1))
        .arg(NetInt(S, 16, AFirstField + 2))
        .arg(NetInt(S, 16, AFirstField + 3));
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
    *APort = NetValue(AState, 21, 4).toInt();
    if (NetInt(AState, 21, 9) == 1) { // RNDIS: always a static address
        *AAddress = AddressFromTable16(AState, 3);
        return true;
    }
    if (NetInt(AState, 21, 6) == 1) { // WiFi
        if (!R.Model.Table(22) || NetValue(AState, 21, 7).toString().isEmpty())
            return false;
        if (NetInt(AState, 22, 1) == 1) {
            *AAddress = NetValue(AState, 22, 2).toString().trimmed();
            return true;
        }
        if (!AState.DhcpObtained)
            return false;
        *AAddress = R.Network.DhcpAddress;
        return true;
    }
    if (NetInt(AState, 16, 1) == 0 && !AState.DhcpObtained)
        return false;
    *AAddress = AddressFromTable16(AState, 3);
    return true;
}

void Update(TRegisterState &AState, qint64 ANow, bool AOfdOnline, bool AViaDriver)
{
    TVirtualRegister &R = AState.R;
    const TVirtualNetwork &N = R.Network;
    if (AState.DhcpStart >= 0 && !AState.DhcpObtained && N.Connected && R.Powered && N.DhcpDelay >= 0
        && ANow >= AState.DhcpStart + N.DhcpDelay) {
        AState.DhcpObtained = true;
        quint8 Ip[4] = {0, 0, 0, 0};
        if (ParseAddress(N.DhcpAddress, Ip) && R.Model.Table(16)) {
            const quint8 Gate[4] = {Ip[0], Ip[1], Ip[2], 1};
            const quint8 Mask[4] = {255, 255, 255, 0};
            // The address obtained shows in the table too, unless a value written there since
            // the last restart waits for the next one.
            auto Set = [&](int AField, quint8 AValue) {
                const quint64 Key = TVirtualRegister::TableKey(16, 1, AField);
                if (!AState.NetWritten.contains(Key))
                    R.Values[Key] = qint64(AValue);
                AState.Net[Key] = qint64(AValue);
            };
            for (int I = 0; I < 4; ++I) {
                Set(3 + I, Ip[I]);
                Set(7 + I, Gate[I]);
                Set(11 + I, Mask[I]);
                Set(15 + I, Gate[I]);
            }
        }
    }
    if (R.FN.Unsent <= 0)
        R.FN.FirstUnsent = QDateTime();
    if (R.FN.Unsent <= 0 || !AOfdOnline || !N.OfdReachable || N.OfdSendDelay < 0 || !Answers(AState, ANow))
        return;
    qint64 Since = 0;
    if (HasOFDTable(R)) {
        const int OFDTable = R.RealTable(19);
        // The register sends by itself once its network link was set up for the ОФД.
        if (R.Value(OFDTable, 1, 1).toString().trimmed().isEmpty() || NetInt(AState, 21, 3) != 1
            || !LinkUp(AState, &Since))
            return;
    } else if (!AViaDriver) {
        return; // this model sends only through the driver on the computer
    }
    if (ANow >= qMax(Since, AState.LastDocAt) + N.OfdSendDelay) {
        R.FN.Unsent = 0;
        R.FN.FirstUnsent = QDateTime();
    }
}

bool IsComputedField(const TVirtualRegister &ARegister, int ATable, int AField)
{
    return (ATable == ARegister.RealTable(18) && AField == 1) || (ATable == 16 && AField == 2);
}

QVariant ReadValue(const TRegisterState &AState, int ATable, int ARow, int AField)
{
    const TVirtualRegister &R = AState.R;
    if (!IsComputedField(R, ATable, AField))
        return R.Value(ATable, ARow, AField);
    if (ATable != 16)
        return SerialText(R);
    // The DHCP state.
    if (NetInt(AState, 16, 1) != 0)
        return qint64(0);
    return qint64(AState.DhcpObtained ? 10 : 1);
}

void WriteValue(TRegisterState &AState, int ATable, int ARow, int AField, const QVariant &AValue, qint64 ANow)
{
    const quint64 Key = TVirtualRegister::TableKey(ATable, ARow, AField);
    AState.R.Values[Key] = AValue;
    // The ОФД server is used at once; the network settings wait for the restart.
    if (ATable == AState.R.RealTable(19))
        AState.NetChangedAt = ANow;
    if (IsNetworkTable(ATable))
        AState.NetWritten.insert(Key);
}

bool IsNetworkTable(int ATable)
{
    return ATable == 16 || ATable == 21 || ATable == 22;
}

namespace {

bool IsNetworkKey(quint64 AKey)
{
    return IsNetworkTable(int(AKey >> 40));
}

} // namespace

void ApplyNetwork(TRegisterState &AState, qint64 ANow)
{
    AState.Net.clear();
    AState.NetWritten.clear();
    for (auto It = AState.R.Values.cbegin(); It != AState.R.Values.cend(); ++It)
        if (IsNetworkKey(It.key()))
            AState.Net.insert(It.key(), It.value());
    AState.NetChangedAt = ANow;
    AState.DhcpStart = UsesDhcp(AState) ? ANow : -1;
    AState.DhcpObtained = false;
}

void ApplyNetworkChanges(TRegisterState &AState, const QMap<quint64, QVariant> &AOld, qint64 ANow)
{
    const bool Dhcp = UsesDhcp(AState);
    bool Changed = false;
    for (auto It = AState.R.Values.cbegin(); It != AState.R.Values.cend(); ++It)
        if (IsNetworkKey(It.key()) && AOld.value(It.key()) != It.value()) {
            AState.Net[It.key()] = It.value();
            AState.NetWritten.remove(It.key());
            Changed = true;
        }
    if (!Changed)
        return;
    AState.NetChangedAt = ANow;
    if (UsesDhcp(AState) != Dhcp || !UsesDhcp(AState)) {
        AState.DhcpStart = UsesDhcp(AState) ? ANow : -1;
        AState.DhcpObtained = false;
    }
}

void Restart(TRegisterState &AState, qint64 ANow)
{
    TVirtualRegister &R = AState.R;
    if (!R.PendingSerial.isEmpty()) {
        R.Serial = R.PendingSerial;
        R.PendingSerial.clear();
    }
    AState.RestartEnd = ANow + VirtualRestartMs;
    ApplyNetwork(AState, AState.RestartEnd);
}

bool Answers(const TRegisterState &AState, qint64 ANow)
{
    return AState.R.Powered && (AState.RestartEnd < 0 || ANow >= AState.RestartEnd);
}

QString CodePageText(const QString &AText)
{
    QString Result;
    Result.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText.at(I);
        if (C.isHighSurrogate() && I + 1 < AText.size() && AText.at(I + 1).isLowSurrogate())
            ++I; // one character outside the code page
        else if (IsWindows1251Char(C.unicode())) {
            Result.append(C);
            continue;
        }
        Result.append(QLatin1Char('?'));
    }
    return Result;
}

} // namespace VirtualRegisterLogic

QString DefaultVirtualPortName(int AComNumber)
{
    return QStringLiteral("Виртуальный порт ККТ (COM") + QString::number(AComNumber) + QLatin1Char(')');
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
        if (!S.R.PendingSerial.isEmpty())
            S.R.Serial = S.R.PendingSerial;
        S.R.PendingSerial.clear();
        S.LastDocAt = 0;
        S.RestartEnd = -1;
        VirtualRegisterLogic::ApplyNetwork(S, 0);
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

bool TVirtualBench::EditRegister(const QString &AId, const std::function<void(TVirtualRegister &)> &AEdit)
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = d->Find(AId);
    if (!S)
        return false;
    const QMap<quint64, QVariant> Old = S->R.Values;
    AEdit(S->R);
    VirtualRegisterLogic::ApplyNetworkChanges(*S, Old, d->Now());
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

void TVirtualBench::SetTableValue(const QString &AId, int ATable, int ARow, int AField, const QVariant &AValue)
{
    std::lock_guard Lock(d->Mutex);
    if (TRegisterState *S = d->Find(AId)) {
        const QMap<quint64, QVariant> Old = S->R.Values;
        VirtualRegisterLogic::WriteValue(*S, ATable, ARow, AField, AValue, d->Now());
        VirtualRegisterLogic::ApplyNetworkChanges(*S, Old, d->Now());
        S->NetWritten.remove(TVirtualRegister::TableKey(ATable, ARow, AField));
    }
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
        if (ACount <= 0)
            S->R.FN.FirstUnsent = QDateTime();
        else if (!S->R.FN.FirstUnsent.isValid())
            S->R.FN.FirstUnsent = d->RegisterClock(S->R);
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
    FN.ValidUntil = d->ClockNow().date().addMonths(36);
    // The next serial number of the same series.
    const qulonglong Number = Old.right(6).toULongLong() + 1;
    FN.Serial =
        Old.left(qMax(0, int(Old.size()) - 6)) + QStringLiteral("%1").arg(Number % 1000000, 6, 10, QLatin1Char('0'));
    S->R.FN = FN;
}

void TVirtualBench::RestartRegister(const QString &AId, bool AWait)
{
    {
        std::lock_guard Lock(d->Mutex);
        TRegisterState *S = d->Find(AId);
        if (!S)
            return;
        VirtualRegisterLogic::Restart(*S, d->Now());
        d->TcpSessionOf.remove(AId);
        d->PortReleased.notify_all();
    }
    while (AWait && IsRestarting(AId))
        Sleep(50);
}

bool TVirtualBench::IsRestarting(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    const TRegisterState *S = d->Find(AId);
    return S && S->RestartEnd >= 0 && d->Now() < S->RestartEnd;
}

TVirtualRegisterStatus TVirtualBench::RegisterStatus(const QString &AId) const
{
    std::lock_guard Lock(d->Mutex);
    const TRegisterState *S = d->Find(AId);
    if (!S || !S->R.Powered)
        return TVirtualRegisterStatus::Off;
    if (S->RestartEnd >= 0 && d->Now() < S->RestartEnd)
        return TVirtualRegisterStatus::Restarting;
    if (!S->R.PendingSerial.isEmpty())
        return TVirtualRegisterStatus::SerialPending;
    for (const quint64 Key : S->NetWritten)
        if (S->R.Values.value(Key) != S->Net.value(Key))
            return TVirtualRegisterStatus::NetworkPending;
    return TVirtualRegisterStatus::Working;
}

void TVirtualBench::SetPowered(const QString &AId, bool APowered)
{
    std::lock_guard Lock(d->Mutex);
    TRegisterState *S = d->Find(AId);
    if (!S || S->R.Powered == APowered)
        return;
    S->R.Powered = APowered;
    if (APowered)
        VirtualRegisterLogic::Restart(*S, d->Now());
    else
        S->RestartEnd = -1;
    d->TcpSessionOf.remove(AId);
    d->PortReleased.notify_all();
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
