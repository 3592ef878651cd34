#include "emulator/VirtualRegister.h"

#include "device/TextUtils.h"
#include "device/USBUtils.h"
#include "device/untDriver.h"
#include "device/untUtils2.h"
#include "emulator/VirtualBenchPrivate.h"
#include "registration/RegCodes.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

namespace {

std::atomic<int> LastDriverId{0};
constexpr qsizetype MaxLogEntries = 200000;

bool IsZeroSerial(const QString &ASerial)
{
    for (QChar C : ASerial)
        if (C != QLatin1Char('0'))
            return false;
    return true;
}

// A fiscal sign: a 32-bit number derived from the storage and the document.
QString FiscalSign(const QString &AFNSerial, int ANumber)
{
    quint64 H = 1469598103934665603ULL;
    const QByteArray Bytes = (AFNSerial + QLatin1Char('/') + QString::number(ANumber)).toUtf8();
    for (char C : Bytes) {
        H ^= quint8(C);
        H *= 1099511628211ULL;
    }
    return QString::number(quint32(H ^ (H >> 32)));
}

// The storage's last document, nullptr when it has none.
const TVirtualDocument *LastDocumentOf(const TVirtualFiscalStorage &AFN)
{
    for (const TVirtualDocument &D : AFN.Documents)
        if (D.Number == AFN.LastDocument)
            return &D;
    return nullptr;
}

QString NormalHost(const QString &AName)
{
    const QString Name = AName.trimmed();
    if (Name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return Name;
}

} // namespace

struct TVirtualOrmel::TCall
{
    TVirtualBench::TPrivate *D = nullptr;
    std::unique_lock<std::mutex> *Lock = nullptr;
    TRegisterState *S = nullptr;
    qint64 Now = 0;
    QString Description;
    // What the command's time depends on (VirtualCommandTime).
    int TextBytes = 0;
    int PrintedLines = 0;

    TVirtualRegister &R() { return S->R; }
    // Waits simulated milliseconds with the bench unlocked; S is stale afterwards.
    void Wait(qint64 AMilliseconds)
    {
        const auto Real = D->RealDuration(AMilliseconds);
        Lock->unlock();
        std::this_thread::sleep_for(Real);
        Lock->lock();
        S = nullptr;
    }
};

TVirtualOrmel::TVirtualOrmel() : FId(++LastDriverId)
{
    const TVirtualDriverSettings S = VirtualBench().DriverSettings();
    FConnectionType = S.ConnectionType;
    FComNumber = FPortNumber = S.ComNumber;
    FBaudRate = S.BaudRate;
    FTimeout = S.Timeout;
    FComputerName = S.ComputerName;
    FTCPPort = S.TCPPort;
    FTCPConnectionTimeout = S.TCPConnectionTimeout;
    FPassword = S.Password;
    FSysAdminPassword = S.SysAdminPassword;
}

TVirtualOrmel::~TVirtualOrmel()
{
    TVirtualBench::TPrivate *D = VirtualBench().d;
    std::lock_guard Lock(D->Mutex);
    if (FLinked && FLinkedPort && FLinkGeneration == D->Generation && D->OpenBy.value(FLinkedPort) == FId)
        D->OpenBy.remove(FLinkedPort);
    if (FLockedPort && FLockGeneration == D->Generation && D->LockedBy.value(FLockedPort) == FId)
        D->LockedBy.remove(FLockedPort);
    if (FLinked && !FLinkedPort && FLinkGeneration == D->Generation && D->TcpSessionOf.value(FLinkRegister) == FId)
        D->TcpSessionOf.remove(FLinkRegister);
    D->PortReleased.notify_all();
}

void TVirtualOrmel::SetComNumber(const int &AValue)
{
    FComNumber = FPortNumber = AValue;
}

void TVirtualOrmel::SetPortNumber(const int &AValue)
{
    FComNumber = FPortNumber = AValue;
}

int TVirtualOrmel::DriverMajorVersion() const
{
    return VirtualBench().DriverSettings().MajorVersion;
}

int TVirtualOrmel::DriverMinorVersion() const
{
    return VirtualBench().DriverSettings().MinorVersion;
}

int TVirtualOrmel::DriverRelease() const
{
    return VirtualBench().DriverSettings().Release;
}

int TVirtualOrmel::DriverBuild() const
{
    return VirtualBench().DriverSettings().Build;
}

void TVirtualOrmel::ApplySettings(const TVirtualDriverSettings &ASettings)
{
    SetConnectionType(ASettings.ConnectionType);
    SetComNumber(ASettings.ComNumber);
    SetBaudRate(ASettings.BaudRate);
    SetTimeout(ASettings.Timeout);
    SetComputerName(ASettings.ComputerName);
    SetTCPPort(ASettings.TCPPort);
    SetTCPConnectionTimeout(ASettings.TCPConnectionTimeout);
}

TVirtualDriverSettings TVirtualOrmel::CurrentSettings() const
{
    TVirtualDriverSettings S = VirtualBench().DriverSettings();
    S.ConnectionType = ConnectionType();
    S.ComNumber = ComNumber();
    S.BaudRate = BaudRate();
    S.Timeout = Timeout();
    S.ComputerName = ComputerName();
    S.TCPPort = TCPPort();
    S.TCPConnectionTimeout = TCPConnectionTimeout();
    return S;
}

// --- the frame of every command --------------------------------------------------------------

namespace {

struct TLinkTarget
{
    bool Tcp = false;
    QString Key;
    int Com = 0;
    qint64 Timeout = 0;
};

// Commands that a register takes while a document is open: the document's own and the status
// queries.
bool BelongsToOpenDocument(const QString &AMethod)
{
    static const QStringList Allowed = {QStringLiteral("FNSendTag"),
                                        QStringLiteral("FNBuildRegistrationReport"),
                                        QStringLiteral("FNBuildReregistrationReport"),
                                        QStringLiteral("FNCancelDocument"),
                                        QStringLiteral("GetECRStatus"),
                                        QStringLiteral("GetDeviceMetrics"),
                                        QStringLiteral("FNGetStatus")};
    return Allowed.contains(AMethod);
}

} // namespace

int TVirtualOrmel::Run(const char *AMethod, const std::function<QString(const TRegisterState *)> &AArgs,
                       bool ANeedsLink, bool ANeedsPassword, const std::function<int(TCall &)> &ABody)
{
    TVirtualBench::TPrivate *D = VirtualBench().d;
    std::unique_lock Lock(D->Mutex);
    TCall Call;
    Call.D = D;
    Call.Lock = &Lock;

    TVirtualLogEntry Entry;
    Entry.DriverId = FId;
    Entry.Method = QString::fromLatin1(AMethod);

    int Code = Ok;
    QString Description;
    qint64 NoAnswerWait = 0;

    if (ANeedsLink) {
        TLinkTarget T;
        T.Tcp = FConnectionType == 6;
        if (T.Tcp) {
            T.Key = QStringLiteral("TCP ") + NormalHost(FComputerName) + QLatin1Char(':') + QString::number(FTCPPort);
            T.Timeout = FTCPConnectionTimeout > 0 ? FTCPConnectionTimeout : FTimeout;
        } else {
            T.Com = FComNumber;
            T.Key = QStringLiteral("COM") + QString::number(FComNumber) + QLatin1Char(' ')
                    + QString::number(TOrmelBaudrate::CodeToBaudrate(FBaudRate));
            T.Timeout = FTimeout;
        }
        T.Timeout = qMax<qint64>(T.Timeout, 1);
        NoAnswerWait = T.Timeout;
        Entry.Connection = T.Key;
        Code = Connect(Call, T.Tcp, T.Key, T.Com, T.Timeout, FConnectionType == 0 || T.Tcp);
    } else {
        NoAnswerWait = qMax(FTimeout, 1);
    }

    if (Code == Ok) {
        if (Call.S)
            Entry.RegisterId = Call.S->R.Id;
        Entry.Args = AArgs(Call.S);
        // Fault injection comes first: the register answers what the test asked for.
        int FaultIndex = -1;
        const QString Method = Entry.Method;
        for (int I = 0; I < D->Faults.size(); ++I) {
            const TVirtualFault &F = D->Faults[I];
            if (F.Method != Method)
                continue;
            if (!F.RegisterId.isEmpty() && (!Call.S || Call.S->R.Id != F.RegisterId))
                continue;
            const bool TableCall = Method == QLatin1String("ReadTable") || Method == QLatin1String("WriteTable")
                                   || Method == QLatin1String("GetFieldStruct");
            if (TableCall && ((F.Table >= 0 && F.Table != FTableNumber) || (F.Field >= 0 && F.Field != FFieldNumber)))
                continue;
            if (F.Param >= 0) {
                if (Method == QLatin1String("ReadModelParamValue") && F.Param != FModelParamNumber)
                    continue;
                if (Method == QLatin1String("FNSendTag") && F.Param != FTagNumber)
                    continue;
            }
            if (F.Skip > 0) {
                --D->Faults[I].Skip;
                continue;
            }
            FaultIndex = I;
            break;
        }
        if (FaultIndex >= 0) {
            const TVirtualFault F = D->Faults[FaultIndex];
            if (F.Once)
                D->Faults.removeAt(FaultIndex);
            Code = F.Code;
            Description = F.Description;
            if (Code < 0)
                Call.Wait(NoAnswerWait);
        } else if (ANeedsPassword && Call.S && FPassword != Call.S->R.AdminPassword) {
            Code = WrongPassword;
        } else if (Call.S && Call.S->R.FN.ReportOpen && !BelongsToOpenDocument(Method)) {
            Code = DocumentOpen;
        } else {
            Call.Now = D->Now();
            if (Call.S)
                Logic::Update(*Call.S, Call.Now, D->OfdOnline, !FOFDExchangeSuspended);
            Code = ABody(Call);
            Description = Call.Description;
        }
        // The register takes its time to answer; the link stays open meanwhile.
        if (ANeedsLink && Code >= 0) {
            const int Rate = FConnectionType == 6 ? 0 : TOrmelBaudrate::CodeToBaudrate(FBaudRate);
            const qint64 Ms = VirtualCommandTime(Method, Call.TextBytes, Rate, Call.PrintedLines, Code == Ok);
            TDeviceWait Waiting(qint64(double(Ms) * D->Scale));
            // A wait far shorter than the system's timer moves the bench clock on instead.
            if (D->RealDuration(Ms) < std::chrono::microseconds(500))
                D->SimBase += Ms;
            else
                Call.Wait(Ms);
        }
    } else {
        Entry.Args = AArgs(nullptr);
    }

    if (Description.isEmpty())
        Description = VirtualCodeDescription(Code);
    FResultCode = Code;
    FResultCodeDescription = Description;
    Entry.Result = Code;
    // A long session keeps the newer half of a full log.
    if (D->Log.size() >= MaxLogEntries)
        D->Log.remove(0, MaxLogEntries / 2);
    D->Log.append(Entry);
    return Code;
}

// Opens the link (or keeps the open one). Called with the bench locked.
int TVirtualOrmel::Connect(TCall &ACall, bool ATcp, const QString &AKey, int ACom, qint64 ATimeout, bool AKnownType)
{
    TVirtualBench::TPrivate *D = ACall.D;
    if (FLinked && FLinkGeneration == D->Generation && FLinkKey == AKey) {
        TRegisterState *S = D->Find(FLinkRegister);
        bool Still = S && Logic::Answers(*S, D->Now());
        if (Still && !ATcp) {
            TVirtualPort *P = D->FindPort(ACom);
            Still = P && P->RegisterId == FLinkRegister;
        }
        if (Still && ATcp)
            Still = D->TcpSessionOf.value(FLinkRegister) == FId; // a restart closes the session
        if (Still) {
            ACall.S = S;
            return Ok;
        }
    }
    DropLink(D);
    if (!AKnownType) {
        ACall.Wait(ATimeout);
        return NoLink;
    }

    if (ATcp) {
        const QString Host = NormalHost(FComputerName);
        QString Found;
        for (TRegisterState &S : D->Registers) {
            if (!Logic::Answers(S, D->Now()))
                continue;
            bool Match = !S.R.TcpAddress.isEmpty() && S.R.TcpAddress == Host && S.R.TcpPort == FTCPPort;
            if (!Match) {
                Logic::Update(S, D->Now(), D->OfdOnline);
                QString Address;
                int Port = 0;
                Match = Logic::NetworkAddress(S, &Address, &Port) && Address == Host && Port == FTCPPort;
            }
            if (Match && S.R.TcpHeld) {
                // Another program has the register's one session: no answer to this one.
                ACall.Wait(ATimeout);
                return PortBusy;
            }
            if (Match) {
                Found = S.R.Id;
                break;
            }
        }
        if (Found.isEmpty()) {
            ACall.Wait(ATimeout);
            return NoLink;
        }
        // The register serves one TCP session at a time; another driver object's connection
        // waits for it and times out.
        const int Me = FId;
        auto Busy = [&] { return D->TcpSessionOf.value(Found, Me) != Me; };
        if (Busy()) {
            const quint64 Generation = D->Generation;
            const auto Deadline = std::chrono::steady_clock::now() + D->RealDuration(ATimeout);
            D->PortReleased.wait_until(*ACall.Lock, Deadline, [&] { return !Busy() || D->Generation != Generation; });
            if (D->Generation != Generation || Busy())
                return NoLink;
        }
        TRegisterState *S = D->Find(Found);
        if (!S || !Logic::Answers(*S, D->Now())) {
            ACall.Wait(ATimeout);
            return NoLink;
        }
        D->TcpSessionOf.insert(Found, Me);
        FLinked = true;
        FLinkKey = AKey;
        FLinkRegister = Found;
        FLinkGeneration = D->Generation;
        FLinkedPort = 0;
        ACall.S = S;
        return Ok;
    }

    if (const TVirtualPort *Held = D->FindPort(ACom); Held && Held->Held)
        return PortBusy;
    // A serial port is held by one driver object at a time: by its open link or by LockPort.
    const int Me = FId;
    auto Busy = [&] { return D->OpenBy.value(ACom, Me) != Me || D->LockedBy.value(ACom, Me) != Me; };
    if (Busy()) {
        const quint64 Generation = D->Generation;
        const auto Deadline = std::chrono::steady_clock::now() + D->RealDuration(ATimeout);
        D->PortReleased.wait_until(*ACall.Lock, Deadline, [&] { return !Busy() || D->Generation != Generation; });
        if (D->Generation != Generation)
            return NoLink;
        if (Busy())
            return PortBusy;
    }
    TVirtualPort *P = D->FindPort(ACom);
    if (!P) {
        ACall.Wait(ATimeout);
        return NoLink;
    }
    TRegisterState *S = P->RegisterId.isEmpty() ? nullptr : D->Find(P->RegisterId);
    const bool Answers =
        S && Logic::Answers(*S, D->Now()) && S->R.Baudrate == TOrmelBaudrate::CodeToBaudrate(FBaudRate);
    // The port is open while the command waits for its answer.
    D->OpenBy.insert(ACom, Me);
    FLinked = true;
    FLinkKey = AKey;
    FLinkGeneration = D->Generation;
    FLinkedPort = ACom;
    if (!Answers) {
        FLinkRegister.clear();
        const quint64 Generation = D->Generation;
        ACall.Wait(ATimeout);
        if (Generation == D->Generation)
            DropLink(D);
        else
            FLinked = false;
        return NoLink;
    }
    FLinkRegister = S->R.Id;
    ACall.S = S;
    return Ok;
}

void TVirtualOrmel::DropLink(TVirtualBench::TPrivate *D)
{
    if (FLinked && FLinkedPort && FLinkGeneration == D->Generation && D->OpenBy.value(FLinkedPort) == FId) {
        D->OpenBy.remove(FLinkedPort);
        D->PortReleased.notify_all();
    }
    if (FLinked && !FLinkedPort && FLinkGeneration == D->Generation && D->TcpSessionOf.value(FLinkRegister) == FId) {
        D->TcpSessionOf.remove(FLinkRegister);
        D->PortReleased.notify_all();
    }
    FLinked = false;
    FLinkedPort = 0;
    FLinkRegister.clear();
    FLinkKey.clear();
}

namespace {

QString NoArgs(const TRegisterState *)
{
    return QString();
}

} // namespace

// --- connection ------------------------------------------------------------------------------

int TVirtualOrmel::Disconnect()
{
    return Run("Disconnect", NoArgs, false, false, [this](TCall &C) {
        DropLink(C.D);
        return Ok;
    });
}

int TVirtualOrmel::LockPort()
{
    return Run("LockPort", NoArgs, false, false, [this](TCall &C) {
        if (FConnectionType != 0)
            return Ok;
        TVirtualBench::TPrivate *D = C.D;
        const int Com = FComNumber;
        const int Me = FId;
        if (const TVirtualPort *Held = D->FindPort(Com); Held && Held->Held)
            return PortBusy;
        if (FLockedPort && FLockedPort != Com && FLockGeneration == D->Generation
            && D->LockedBy.value(FLockedPort) == Me) {
            D->LockedBy.remove(FLockedPort);
            D->PortReleased.notify_all();
        }
        auto Busy = [&] { return D->OpenBy.value(Com, Me) != Me || D->LockedBy.value(Com, Me) != Me; };
        if (Busy()) {
            const quint64 Generation = D->Generation;
            const auto Deadline = std::chrono::steady_clock::now() + D->RealDuration(qMax(FTimeout, 1));
            D->PortReleased.wait_until(*C.Lock, Deadline, [&] { return !Busy() || D->Generation != Generation; });
            if (Busy() || D->Generation != Generation)
                return PortBusy;
        }
        D->LockedBy.insert(Com, Me);
        FLockedPort = Com;
        FLockGeneration = D->Generation;
        return Ok;
    });
}

int TVirtualOrmel::UnlockPort()
{
    return Run("UnlockPort", NoArgs, false, false, [this](TCall &C) {
        TVirtualBench::TPrivate *D = C.D;
        if (FLockedPort && FLockGeneration == D->Generation && D->LockedBy.value(FLockedPort) == FId) {
            D->LockedBy.remove(FLockedPort);
            D->PortReleased.notify_all();
        }
        FLockedPort = 0;
        return Ok;
    });
}

// --- identity --------------------------------------------------------------------------------

int TVirtualOrmel::GetDeviceMetrics()
{
    return Run("GetDeviceMetrics", NoArgs, true, false, [this](TCall &C) {
        FUModel = C.R().UModel;
        FUDescription = C.R().Description;
        return Ok;
    });
}

int TVirtualOrmel::ReadSerialNumber()
{
    return Run("ReadSerialNumber", NoArgs, true, false, [this](TCall &C) {
        FSerialNumber = Logic::SerialText(C.R());
        return Ok;
    });
}

int TVirtualOrmel::SetSerialNumber()
{
    const QString Args = QStringLiteral("S=") + FSerialNumber;
    return Run(
        "SetSerialNumber", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            // Entered once; in force after the next restart.
            if (!IsZeroSerial(C.R().Serial) || !C.R().PendingSerial.isEmpty())
                return SerialAlreadySet;
            if (!IsDigits(FSerialNumber) || FSerialNumber.size() > 20 || IsZeroSerial(FSerialNumber))
                return BadParameter;
            C.R().PendingSerial = FSerialNumber;
            return Ok;
        });
}

int TVirtualOrmel::GetECRStatus()
{
    return Run("GetECRStatus", NoArgs, true, true, [this](TCall &C) {
        FECRSoftDate = C.R().SoftDate;
        FECRSoftVersion = C.R().SoftVersion;
        return Ok;
    });
}

int TVirtualOrmel::ReadDateTime()
{
    return Run("ReadDateTime", NoArgs, true, true, [this](TCall &C) {
        const QDateTime Now = C.D->RegisterClock(C.R());
        FDate = Now.date();
        FTime = QTime(Now.time().hour(), Now.time().minute(), Now.time().second());
        return Ok;
    });
}

int TVirtualOrmel::SetDateTime()
{
    const QString Args = QStringLiteral("D=") + FDate.toString(Qt::ISODate) + QStringLiteral(" T=")
                         + FTime.toString(QStringLiteral("hh:mm:ss"));
    return Run(
        "SetDateTime", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            TVirtualRegister &R = C.R();
            if (!FDate.isValid() || !FTime.isValid())
                return BadParameter;
            if (R.FN.ShiftOpen)
                return ShiftOpen;
            // Fiscal documents follow one another in time: the clock cannot go back before the
            // last of them.
            const QDateTime New(FDate, QTime(FTime.hour(), FTime.minute(), FTime.second()));
            if (const TVirtualDocument *Last = LastDocumentOf(R.FN); Last && New < Last->DateTime)
                return DateBeforeLastDocument;
            R.ClockOffset = C.D->ClockNow().msecsTo(New);
            return Ok;
        });
}

int TVirtualOrmel::ReadModelParamValue()
{
    const QString Args = QStringLiteral("N=") + QString::number(FModelParamNumber);
    return Run(
        "ReadModelParamValue", [&](const TRegisterState *) { return Args; }, true, false,
        [this](TCall &C) {
            const auto &Params = C.R().Model.Params;
            if (!Params.contains(FModelParamNumber))
                return BadParameter;
            FModelParamValue = Params.value(FModelParamNumber);
            return Ok;
        });
}

namespace {
// Set and read on the user-interface thread only.
TVirtualPropertiesView &PropertiesView()
{
    static TVirtualPropertiesView View;
    return View;
}
} // namespace

void SetVirtualPropertiesView(TVirtualPropertiesView AView)
{
    PropertiesView() = std::move(AView);
}

int TVirtualOrmel::ShowProperties()
{
    bool Show = false;
    const int Code = Run("ShowProperties", NoArgs, false, false, [&Show](TCall &C) {
        ++C.D->DialogCalls;
        Show = C.D->DialogEnabled && QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread();
        return Ok;
    });
    if (Code == Ok && Show && PropertiesView())
        PropertiesView()(*this);
    return Code;
}

// --- tables ----------------------------------------------------------------------------------

namespace {

// Checks table, row and field of a table command; the field or nullptr with ACode set.
const TVirtualField *FindField(const TVirtualRegister &R, int ATable, int ARow, int AField, int *ACode)
{
    const TVirtualTable *T = R.Model.Table(ATable);
    if (!T) {
        *ACode = NoTable;
        return nullptr;
    }
    if (ARow < 1 || ARow > T->RowCount) {
        *ACode = BadRow;
        return nullptr;
    }
    const TVirtualField *F = T->Field(AField);
    if (!F) {
        *ACode = NoField;
        return nullptr;
    }
    *ACode = Ok;
    return F;
}

} // namespace

namespace {

} // namespace

const TVirtualField *VirtualRegisterLogic::FFDField(const TVirtualRegister &R, int *ATable, int *AField)
{
    for (const auto &[Table, Field] : {std::pair{10, 4}, std::pair{17, 17}})
        if (const TVirtualTable *T = R.Model.Table(Table))
            if (const TVirtualField *F = T->Field(Field)) {
                if (ATable)
                    *ATable = Table;
                if (AField)
                    *AField = Field;
                return F;
            }
    return nullptr;
}

namespace {

bool IsFFDField(const TVirtualRegister &R, int ATable, int AField)
{
    int Table = 0, Field = 0;
    return Logic::FFDField(R, &Table, &Field) && Table == ATable && Field == AField;
}

} // namespace

QString TVirtualOrmel::CellArgs() const
{
    return QStringLiteral("T=%1 R=%2 F=%3").arg(FTableNumber).arg(FRowNumber).arg(FFieldNumber);
}

int TVirtualOrmel::ReadTable()
{
    const QString Args = CellArgs();
    return Run(
        "ReadTable", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            int Code = Ok;
            const TVirtualField *F = FindField(C.R(), FTableNumber, FRowNumber, FFieldNumber, &Code);
            if (!F)
                return Code;
            const QVariant V = Logic::ReadValue(*C.S, FTableNumber, FRowNumber, FFieldNumber);
            C.TextBytes = F->IsString ? int(V.toString().size()) : 4;
            FFieldType = F->IsString;
            if (F->IsString) {
                FValueOfFieldString = V.toString();
                FValueOfFieldInteger = FValueOfFieldString.trimmed().toInt();
            } else {
                FValueOfFieldInteger = int(V.toLongLong());
                FValueOfFieldString = QString::number(V.toLongLong());
            }
            return Ok;
        });
}

int TVirtualOrmel::WriteTable()
{
    const QString Cell = CellArgs();
    const QString IntArg = QStringLiteral(" I=") + QString::number(FValueOfFieldInteger);
    const QString StrArg = QStringLiteral(" S=") + FValueOfFieldString;
    auto Args = [&](const TRegisterState *S) -> QString {
        if (S) {
            const TVirtualTable *T = S->R.Model.Table(FTableNumber);
            const TVirtualField *F = T ? T->Field(FFieldNumber) : nullptr;
            if (F && F->Secret)
                return Cell + QStringLiteral(" S=***");
            if (F)
                return Cell + (F->IsString ? StrArg : IntArg);
        }
        return Cell + IntArg + StrArg;
    };
    return Run("WriteTable", Args, true, true, [this](TCall &C) {
        int Code = Ok;
        const TVirtualField *F = FindField(C.R(), FTableNumber, FRowNumber, FFieldNumber, &Code);
        if (!F)
            return Code;
        if (F->ReadOnly)
            return ReadOnlyField;
        QVariant Value;
        if (F->IsString) {
            C.TextBytes = int(FValueOfFieldString.size());
            if (FValueOfFieldString.size() > F->Size)
                return BadValue;
            Value = Logic::CodePageText(FValueOfFieldString);
        } else {
            if (FValueOfFieldInteger < F->Min || FValueOfFieldInteger > F->Max) {
                if (IsFFDField(C.R(), FTableNumber, FFieldNumber))
                    return FFDNotSupported;
                if (FTableNumber == C.R().RealTable(18) && FFieldNumber == 5)
                    return BadTaxSystem; // bits the tax table does not define
                return BadValue;
            }
            Value = qint64(FValueOfFieldInteger);
        }
        Logic::WriteValue(*C.S, FTableNumber, FRowNumber, FFieldNumber, Value, C.Now);
        return Ok;
    });
}

int TVirtualOrmel::GetFieldStruct()
{
    const QString Args = CellArgs();
    return Run(
        "GetFieldStruct", [&](const TRegisterState *) { return Args; }, true, false,
        [this](TCall &C) {
            int Code = Ok;
            const TVirtualField *F = FindField(C.R(), FTableNumber, FRowNumber, FFieldNumber, &Code);
            if (!F)
                return Code;
            FFieldType = F->IsString;
            return Ok;
        });
}

// --- fiscal storage --------------------------------------------------------------------------

int TVirtualOrmel::FNGetSerial()
{
    return Run("FNGetSerial", NoArgs, true, true, [this](TCall &C) {
        FSerialNumber = C.R().FN.Serial;
        return Ok;
    });
}

int TVirtualOrmel::FNGetVersion()
{
    return Run("FNGetVersion", NoArgs, true, true, [this](TCall &C) {
        FFNSoftVersion = C.R().FN.Version;
        return Ok;
    });
}

namespace {

const TVirtualDocument *FindDocument(const TVirtualFiscalStorage &FN, int ANumber)
{
    for (const TVirtualDocument &D : FN.Documents)
        if (D.Number == ANumber)
            return &D;
    return nullptr;
}

} // namespace

int TVirtualOrmel::FNGetStatus()
{
    return Run("FNGetStatus", NoArgs, true, true, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.R().FN;
        FDocumentNumber = FN.LastDocument;
        if (const TVirtualDocument *D = FindDocument(FN, FN.LastDocument)) {
            FDate = D->DateTime.date();
            FTime = D->DateTime.time();
        }
        FFNWarningFlags = VirtualFNWarningFlags(FN, C.D->RegisterClock(C.R()));
        FFNState = int(FN.State);
        return Ok;
    });
}

int TVirtualOrmel::FNFindDocument()
{
    const QString Args = QStringLiteral("D=") + QString::number(FDocumentNumber);
    return Run(
        "FNFindDocument", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            const TVirtualDocument *D = FindDocument(C.R().FN, FDocumentNumber);
            if (!D)
                return FNNoData;
            FDate = D->DateTime.date();
            FTime = D->DateTime.time();
            FFiscalSignAsString = D->FiscalSign;
            return Ok;
        });
}

int TVirtualOrmel::FNGetCurrentSessionParams()
{
    return Run("FNGetCurrentSessionParams", NoArgs, true, true, [this](TCall &C) {
        FSessionNumber = C.R().FN.Shift;
        return Ok;
    });
}

int TVirtualOrmel::FNGetFiscalizationResult()
{
    return Run("FNGetFiscalizationResult", NoArgs, true, true, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.R().FN;
        for (auto It = FN.Documents.crbegin(); It != FN.Documents.crend(); ++It) {
            if (It->Kind == TVirtualDocument::CloseArchive)
                continue;
            FINN = It->INN;
            FKKTRegistrationNumber = It->RNM;
            FTaxType = It->TaxType;
            FWorkMode = It->WorkMode;
            FRegistrationReasonCode = It->ReasonCode;
            FDocumentNumber = It->Number;
            FFiscalSignAsString = It->FiscalSign;
            FDate = It->DateTime.date();
            FTime = It->DateTime.time();
            return Ok;
        }
        return FNNoData;
    });
}

int TVirtualOrmel::FNGetInfoExchangeStatus()
{
    return Run("FNGetInfoExchangeStatus", NoArgs, true, true, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.R().FN;
        FMessageCount = FN.Unsent;
        // The first document waiting for the ОФД.
        FDate = FN.Unsent > 0 ? FN.FirstUnsent.date() : QDate();
        FTime = FN.Unsent > 0 ? FN.FirstUnsent.time() : QTime();
        return Ok;
    });
}

int TVirtualOrmel::FNGetExpirationTime()
{
    return Run("FNGetExpirationTime", NoArgs, true, true, [this](TCall &C) {
        FDate = C.R().FN.ValidUntil;
        return Ok;
    });
}

namespace {

constexpr int TagCashierINN = 1203;

// What keeps a register from starting a fiscal document at all.
int DocumentBlocker(const TVirtualRegister &R, const QDateTime &ANow)
{
    if (R.FN.ValidUntil.isValid() && ANow.date() > R.FN.ValidUntil)
        return FNExpired;
    if (IsZeroSerial(R.Serial))
        return R.PendingSerial.isEmpty() ? NoSerial : RestartNeeded;
    return Ok;
}

} // namespace

int TVirtualOrmel::FNBeginRegistrationReport()
{
    return Run("FNBeginRegistrationReport", NoArgs, true, true, [this](TCall &C) {
        TVirtualFiscalStorage &FN = C.R().FN;
        if (FReportTypeInt < 0 || FReportTypeInt > 2)
            return BadParameter;
        const TFNState Needed = FReportTypeInt == 2 ? TFNState::Registered : TFNState::NotRegistered;
        if (FN.State != Needed)
            return FNWrongState;
        if (FN.ShiftOpen)
            return ShiftOpen;
        if (const int Blocker = DocumentBlocker(C.R(), C.D->RegisterClock(C.R())))
            return Blocker;
        FN.ReportOpen = true;
        FN.PendingTags.clear();
        return Ok;
    });
}

int TVirtualOrmel::FNSendTag()
{
    const QString Args = QStringLiteral("Tag=%1 Type=%2 ").arg(FTagNumber).arg(FTagType)
                         + (FTagType == 7   ? QStringLiteral("S=") + FTagValueStr
                            : FTagType == 5 ? QStringLiteral("I=") + QString::number(quint32(FTagValueInt))
                                            : QStringLiteral("I=") + QString::number(FTagValueInt));
    return Run(
        "FNSendTag", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            TVirtualFiscalStorage &FN = C.R().FN;
            if (!FN.ReportOpen)
                return FNNoDocument;
            if (FTagNumber < 1000 || FTagNumber > 1400 || FTagType < 0 || FTagType > 7)
                return FNBadTag;
            if (FTagType == 7) {
                C.TextBytes = int(FTagValueStr.size());
                if (FTagValueStr.isEmpty() || FTagValueStr.size() > 256)
                    return FNBadTag;
                // The cashier's ИНН is a person's.
                if (FTagNumber == TagCashierINN && !IsValidPersonINN(FTagValueStr.trimmed()))
                    return FNBadCashierINN;
                FN.PendingTags.insert(FTagNumber, Logic::CodePageText(FTagValueStr));
            } else if (FTagType == 5) { // a set of 32 bits
                FN.PendingTags.insert(FTagNumber, qint64(quint32(FTagValueInt)));
            } else {
                if (FTagType == 0 && (FTagValueInt < 0 || FTagValueInt > 255))
                    return FNBadTag;
                FN.PendingTags.insert(FTagNumber, qint64(FTagValueInt));
            }
            return Ok;
        });
}

QString TVirtualOrmel::ReportArgs() const
{
    return QStringLiteral("Type=%1 INN=%2 RNM=%3 Tax=%4 Mode=%5 Reason=%6")
        .arg(FReportTypeInt)
        .arg(FINN, FKKTRegistrationNumber)
        .arg(FTaxType)
        .arg(FWorkMode)
        .arg(FRegistrationReasonCode);
}

// A new document of the fiscal storage; sets the driver's document outputs.
TVirtualDocument &TVirtualOrmel::NewDocument(TCall &C, int AKind)
{
    TVirtualRegister &R = C.R();
    TVirtualDocument D;
    D.Kind = TVirtualDocument::TKind(AKind);
    D.Number = ++R.FN.LastDocument;
    QDateTime When = C.D->RegisterClock(R);
    When.setTime(QTime(When.time().hour(), When.time().minute(), When.time().second()));
    D.DateTime = When;
    D.FiscalSign = FiscalSign(R.FN.Serial, D.Number);
    R.FN.Documents.append(D);
    if (R.FN.Unsent <= 0)
        R.FN.FirstUnsent = D.DateTime;
    ++R.FN.Unsent;
    C.S->LastDocAt = C.Now;
    FDocumentNumber = D.Number;
    FFiscalSignAsString = D.FiscalSign;
    FDate = D.DateTime.date();
    FTime = D.DateTime.time();
    return R.FN.Documents.last();
}

namespace {

// The register prints its own fiscal documents; the lines printed.
int PrintDocument(TVirtualRegister &R, const QString &ATitle, const QStringList &ALines, const TVirtualDocument &D)
{
    if (R.PaperOut)
        return 0;
    const qsizetype Before = R.Tape.size();
    int Width = 40;
    if (!R.Model.Fonts.isEmpty() && R.Model.Fonts[0].CharWidth > 0)
        Width = R.Model.Fonts[0].PrintWidth / R.Model.Fonts[0].CharWidth;
    const int Pad = qMax(0, (Width - int(ATitle.size())) / 2);
    R.Tape.append(QString(Pad, QLatin1Char(' ')) + ATitle);
    R.Tape.append(ALines);
    R.Tape.append(QStringLiteral("ФД: ") + QString::number(D.Number));
    R.Tape.append(QStringLiteral("ФП: ") + D.FiscalSign);
    R.Tape.append(D.DateTime.toString(QStringLiteral("dd.MM.yy hh:mm")));
    R.Tape.append(QString());
    if (R.Model.Params.value(35).toBool())
        R.Tape.append(TapeFullCut);
    return int(R.Tape.size() - Before);
}

} // namespace

// What the register and its storage refuse in the data of a registration or re-registration.
int TVirtualOrmel::RegistrationRefusal(const TVirtualRegister &R, const QString &AINN, const QString &ARNM,
                                       bool AReregistration) const
{
    if (!IsDigits(AINN) || !IsValidINN(AINN))
        return FNBadINN;
    if (!IsValidRNM(ARNM, AINN, Logic::SerialText(R)))
        return FNBadRNM;
    if ((FTaxType & 63) == 0 || (FTaxType & ~63) != 0)
        return BadTaxSystem;
    if ((FWorkMode & ~63) != 0)
        return BadWorkMode;
    // A register that sells on the Internet sends its documents; an autonomous one cannot.
    if (IsWorkModeAutonomous(FWorkMode) && IsWorkModeInternet(FWorkMode))
        return AutonomousInternet;
    const int Fiscal = R.RealTable(18);
    const auto Text = [&](int ATable, int AField) { return R.Value(ATable, 1, AField).toString().trimmed(); };
    if (Text(Fiscal, 7).isEmpty())
        return NoUserName;
    if (Text(Fiscal, 9).isEmpty())
        return NoAddress;
    int FFDTable = 0, FFDNumber = 0;
    const TVirtualField *FFD = Logic::FFDField(R, &FFDTable, &FFDNumber);
    const qint64 FFDCode = FFD ? R.Value(FFDTable, 1, FFDNumber).toLongLong() : 0;
    if (FFD && (FFDCode < FFD->Min || FFDCode > FFD->Max))
        return FFDNotSupported;
    if (FFDCode >= 2 && Text(Fiscal, 14).isEmpty()) // ФФД 1.05 and later
        return NoPayPlace;
    const int Automat = R.RealTable(24);
    if ((FWorkMode & 4) && (Automat == 0 || Text(Automat, 1).isEmpty()))
        return NoAutomatNumber;
    // The documents go to the ОФД named by its ИНН, an organisation's; only an autonomous
    // register has none (a number of zeros stands for none).
    if (!IsWorkModeAutonomous(FWorkMode)) {
        const QString OFDINN = Text(Fiscal, 12);
        if (OFDINN.isEmpty() || IsZeroSerial(OFDINN))
            return NoOFDINN;
        if (!IsValidOrganisationINN(OFDINN))
            return FNBadOFDINN;
    }
    if (AReregistration) {
        // The storage keeps its taxpayer; a new one needs a new storage.
        for (auto It = R.FN.Documents.crbegin(); It != R.FN.Documents.crend(); ++It)
            if (It->Kind != TVirtualDocument::CloseArchive) {
                if (It->INN != AINN)
                    return FNINNChanged;
                break;
            }
        // The later formats give their reasons as tag 1205 (CheckFormatTags).
        if (FRegistrationReasonCode == 1 && !Logic::HasChangeReasonSet(R))
            return FNReasonNeedsNewFN;
        // A storage that has worked in a format stays in it or goes up, never down (1.2 stays
        // 1.2, 1.1 and 1.05 do not go back either): the formats of fiscal documents (order of the
        // ФНС ЕД-7-20/662@) know a change of the version as reason 21 of a re-registration, and no
        // published rule lets a storage return to an earlier one. A new storage starts anew.
        if (FFD && FFDCode < Logic::LastRegistrationFFD(R.FN))
            return FNFFDLowered;
    }
    return Ok;
}

int TVirtualOrmel::BuildReport(TCall &C, bool AReregistration)
{
    TVirtualRegister &R = C.R();
    TVirtualFiscalStorage &FN = R.FN;
    if (!FN.ReportOpen)
        return FNNoDocument;
    if (AReregistration) {
        if (FN.State != TFNState::Registered)
            return FNWrongState;
        // The later formats give the reasons as tag 1205 instead (CheckFormatTags).
        if (!Logic::HasChangeReasonSet(R) && (FRegistrationReasonCode < 1 || FRegistrationReasonCode > 4))
            return BadParameter;
    } else {
        if (FReportTypeInt != 0 && FReportTypeInt != 1)
            return BadParameter;
        if (FN.State != TFNState::NotRegistered)
            return FNWrongState;
    }
    if (FN.ShiftOpen)
        return ShiftOpen;
    if (const int Blocker = DocumentBlocker(R, C.D->RegisterClock(R)))
        return Blocker;
    // Documents follow one another in time, as for the clock command; the refusal names the
    // last document's date and time.
    const TVirtualDocument *Last = LastDocumentOf(FN);
    if (const QDateTime Now = C.D->RegisterClock(R); Last && Now.addMSecs(-Now.time().msec()) < Last->DateTime) {
        C.Description = VirtualCodeDescription(DateBeforeLastDocument) + QStringLiteral(": ")
                        + Last->DateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return DateBeforeLastDocument;
    }
    const QString INN = FINN.trimmed();
    const QString RNM = FKKTRegistrationNumber.trimmed();
    if (const int Refusal = RegistrationRefusal(R, INN, RNM, AReregistration))
        return Refusal;
    QMap<int, QVariant> FormatTags;
    if (const int Code = Logic::CheckFormatTags(R, FReportTypeInt, FWorkMode, FN.PendingTags, &FormatTags))
        return Code;

    TVirtualDocument &D =
        NewDocument(C, AReregistration ? TVirtualDocument::Reregistration : TVirtualDocument::Registration);
    D.ReportType = FReportTypeInt;
    D.INN = INN;
    D.RNM = RNM;
    D.TaxType = FTaxType;
    D.WorkMode = FWorkMode;
    D.ReasonCode = FRegistrationReasonCode;
    D.FFD = Logic::FFDField(R) ? Logic::RegisterFFD(R) : -1;
    D.Tags = FN.PendingTags;
    D.Tags.insert(FormatTags);
    FN.PendingTags.clear();
    FN.ReportOpen = false;
    FN.State = TFNState::Registered;

    const int Fiscal = R.RealTable(18);
    auto Store = [&](int AField, const QVariant &AValue) {
        if (R.Model.Table(Fiscal) && R.Model.Table(Fiscal)->Field(AField))
            R.Values[TVirtualRegister::TableKey(Fiscal, 1, AField)] = AValue;
    };
    Store(2, INN);
    Store(3, RNM);
    Store(4, FN.Serial);
    Store(5, qint64(FTaxType & 63));
    Store(6, qint64(FWorkMode & 63));

    C.PrintedLines =
        PrintDocument(R,
                      AReregistration ? QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ")
                                      : QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
                      {R.Value(Fiscal, 1, 7).toString(), R.Value(Fiscal, 1, 9).toString(),
                       QStringLiteral("ИНН: ") + INN, QStringLiteral("РН ККТ: ") + RNM,
                       QStringLiteral("ЗН ККТ: ") + Logic::SerialText(R), QStringLiteral("ФН: ") + FN.Serial},
                      D);
    return Ok;
}

int TVirtualOrmel::FNBuildRegistrationReport()
{
    const QString Args = ReportArgs();
    return Run(
        "FNBuildRegistrationReport", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) { return BuildReport(C, false); });
}

int TVirtualOrmel::FNBuildReregistrationReport()
{
    const QString Args = ReportArgs();
    return Run(
        "FNBuildReregistrationReport", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) { return BuildReport(C, true); });
}

int TVirtualOrmel::FNCancelDocument()
{
    return Run("FNCancelDocument", NoArgs, true, true, [](TCall &C) {
        TVirtualFiscalStorage &FN = C.R().FN;
        if (!FN.ReportOpen)
            return FNNoDocument;
        FN.ReportOpen = false;
        FN.PendingTags.clear();
        return Ok;
    });
}

int TVirtualOrmel::FNCloseFiscalMode()
{
    return Run("FNCloseFiscalMode", NoArgs, true, true, [this](TCall &C) {
        TVirtualRegister &R = C.R();
        if (R.FN.State != TFNState::Registered || R.FN.ReportOpen)
            return FNWrongState;
        if (R.FN.ShiftOpen)
            return ShiftOpen;
        TVirtualDocument &D = NewDocument(C, TVirtualDocument::CloseArchive);
        R.FN.State = TFNState::ArchiveClosed;
        const int Fiscal = R.RealTable(18);
        C.PrintedLines =
            PrintDocument(R, QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН"),
                          {QStringLiteral("ИНН: ") + R.Value(Fiscal, 1, 2).toString(),
                           QStringLiteral("РН ККТ: ") + R.Value(Fiscal, 1, 3).toString(),
                           QStringLiteral("ЗН ККТ: ") + Logic::SerialText(R), QStringLiteral("ФН: ") + R.FN.Serial},
                          D);
        return Ok;
    });
}

// --- printing --------------------------------------------------------------------------------

int TVirtualOrmel::PrintString()
{
    const QString Args = QStringLiteral("S=") + FStringForPrinting;
    return Run(
        "PrintString", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            C.TextBytes = int(FStringForPrinting.size());
            if (C.R().PaperOut)
                return PaperOut;
            C.R().Tape.append(Logic::CodePageText(FStringForPrinting));
            C.PrintedLines = 1;
            return Ok;
        });
}

int TVirtualOrmel::GetFontMetrics()
{
    const QString Args = QStringLiteral("Font=") + QString::number(FFontType);
    return Run(
        "GetFontMetrics", [&](const TRegisterState *) { return Args; }, true, false,
        [this](TCall &C) {
            const QList<TVirtualFont> &Fonts = C.R().Model.Fonts;
            if (FFontType < 1 || FFontType > Fonts.size())
                return BadParameter;
            FPrintWidth = Fonts[FFontType - 1].PrintWidth;
            FCharWidth = Fonts[FFontType - 1].CharWidth;
            return Ok;
        });
}

int TVirtualOrmel::FeedDocument()
{
    const QString Args = QStringLiteral("N=") + QString::number(FStringQuantity);
    return Run(
        "FeedDocument", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            if (C.R().PaperOut)
                return PaperOut;
            if (FStringQuantity < 1 || FStringQuantity > 255)
                return BadParameter;
            for (int I = 0; I < FStringQuantity; ++I)
                C.R().Tape.append(QString());
            C.PrintedLines = FStringQuantity;
            return Ok;
        });
}

int TVirtualOrmel::CutCheck()
{
    const QString Args = QStringLiteral("Cut=") + QString::number(FCutType ? 1 : 0);
    return Run(
        "CutCheck", [&](const TRegisterState *) { return Args; }, true, true,
        [this](TCall &C) {
            if (!C.R().Model.Params.value(35).toBool())
                return NotSupported;
            if (C.R().PaperOut)
                return PaperOut;
            C.R().Tape.append(FCutType ? TapePartialCut : TapeFullCut);
            return Ok;
        });
}

int TVirtualOrmel::WaitForPrinting()
{
    return Run("WaitForPrinting", NoArgs, true, false, [](TCall &C) { return C.R().PaperOut ? PaperOut : Ok; });
}

// --- start-up --------------------------------------------------------------------------------

namespace {

class TVirtualPortSource : public ISerialPortSource
{
public:
    QStringList FriendlyNames() const override { return VirtualBench().PortFriendlyNames(); }
};

} // namespace

void InstallVirtualRegister()
{
    SetOrmelFactory([]() -> std::unique_ptr<TOrmel> {
        if (!VirtualBench().DriverInstalled())
            return nullptr;
        return std::make_unique<TVirtualOrmel>();
    });
    SetSerialPortSource(std::make_shared<TVirtualPortSource>());
    SetDeviceClock([] { return VirtualBench().Now(); }, [](int AMilliseconds) { VirtualBench().Sleep(AMilliseconds); });
}

void ResetVirtualRegisterForTest(double AScale)
{
    FreeDriver();
    VirtualBench().ResetForTest(AScale);
    InstallVirtualRegister();
}

bool StartVirtualRegister(const QString &ABenchFile, QString *AError)
{
    if (!ABenchFile.isEmpty()) {
        if (!VirtualBench().LoadFile(ABenchFile, AError))
            return false;
    } else {
        VirtualBench().Reset();
    }
    InstallVirtualRegister();
    return true;
}

bool SaveVirtualRegister(QString *AError)
{
    TVirtualBench &Bench = VirtualBench();
    if (!Bench.SaveRequested() || Bench.FileName().isEmpty())
        return true;
    return Bench.SaveFile(Bench.FileName(), AError);
}
