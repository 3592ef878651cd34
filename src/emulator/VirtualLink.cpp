// The link of the virtual driver to a register: serial ports at a baud rate, TCP sessions,
// ports held by another driver object or program, and the register's own network (its
// addresses, DHCP, the sending to the ОФД, restarts).

#include "emulator/VirtualCommandFrame.h"

#include "device/untUtils2.h"

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

namespace {

QString NormalHost(const QString &AName)
{
    const QString Name = AName.trimmed();
    if (Name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return Name;
}

// How a wait for a port or a TCP session another driver object holds ended.
enum class TFreeWait
{
    Free,
    StillBusy,     // the caller's time-out passed first
    BenchReplaced, // the bench was reset or loaded meanwhile
};

// Waits up to ATimeout simulated ms, the bench unlocked meanwhile, until ABusy is false.
template <typename TBusy>
TFreeWait WaitUntilFree(TVirtualBench::TPrivate *D, std::unique_lock<std::mutex> &ALock, qint64 ATimeout, TBusy ABusy)
{
    if (!ABusy())
        return TFreeWait::Free;
    const quint64 Generation = D->Generation;
    const auto Deadline = std::chrono::steady_clock::now() + D->RealDuration(ATimeout);
    D->PortReleased.wait_until(ALock, Deadline, [&] { return !ABusy() || D->Generation != Generation; });
    if (D->Generation != Generation)
        return TFreeWait::BenchReplaced;
    return ABusy() ? TFreeWait::StillBusy : TFreeWait::Free;
}

// A serial port is held by one driver object at a time: by its open link or by LockPort.
bool HeldByAnotherDriver(const TVirtualBench::TPrivate *D, int ACom, int ADriverId)
{
    return D->OpenBy.value(ACom, ADriverId) != ADriverId || D->LockedBy.value(ACom, ADriverId) != ADriverId;
}

// Another program has the port open (TVirtualPort::Held).
bool HeldByProgram(TVirtualBench::TPrivate *D, int ACom)
{
    const TVirtualPort *Port = D->FindPort(ACom);
    return Port && Port->Held;
}

} // namespace

TVirtualLinkTarget TVirtualOrmel::LinkTarget() const
{
    TVirtualLinkTarget T;
    T.Tcp = FConnectionType == OrmelConnectionTcp;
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
    T.KnownType = FConnectionType == OrmelConnectionSerial || T.Tcp;
    return T;
}

int TVirtualOrmel::Connect(TCall &ACall, const TVirtualLinkTarget &ATarget)
{
    TVirtualBench::TPrivate *D = ACall.Bench;
    if (FLinked && FLinkGeneration == D->Generation && FLinkKey == ATarget.Key) {
        TRegisterState *S = D->Find(FLinkRegister);
        bool Still = S && Logic::Answers(*S, D->Now());
        if (Still && !ATarget.Tcp) {
            TVirtualPort *P = D->FindPort(ATarget.Com);
            Still = P && P->RegisterId == FLinkRegister;
        }
        if (Still && ATarget.Tcp)
            Still = D->TcpSessionOf.value(FLinkRegister) == FId; // a restart closes the session
        if (Still) {
            ACall.State = S;
            return Ok;
        }
    }
    DropLink(D);
    if (!ATarget.KnownType) {
        ACall.Wait(ATarget.Timeout);
        return NoLink;
    }

    if (ATarget.Tcp) {
        const QString Host = NormalHost(FComputerName);
        QString Found;
        for (TRegisterState &S : D->Registers) {
            if (!Logic::Answers(S, D->Now()))
                continue;
            bool Match =
                !S.Register.TcpAddress.isEmpty() && S.Register.TcpAddress == Host && S.Register.TcpPort == FTCPPort;
            if (!Match) {
                Logic::Update(S, D->Now(), D->OfdOnline);
                QString Address;
                int Port = 0;
                Match = Logic::NetworkAddress(S, &Address, &Port) && Address == Host && Port == FTCPPort;
            }
            if (Match && S.Register.TcpHeld) {
                // Another program has the register's one session: no answer to this one.
                ACall.Wait(ATarget.Timeout);
                return PortBusy;
            }
            if (Match) {
                Found = S.Register.Id;
                break;
            }
        }
        if (Found.isEmpty()) {
            ACall.Wait(ATarget.Timeout);
            return NoLink;
        }
        // The register serves one TCP session at a time; another driver object's connection
        // waits for it and times out.
        const int Me = FId;
        auto Busy = [&] { return D->TcpSessionOf.value(Found, Me) != Me; };
        if (WaitUntilFree(D, *ACall.Lock, ATarget.Timeout, Busy) != TFreeWait::Free)
            return NoLink;
        TRegisterState *S = D->Find(Found);
        if (!S || !Logic::Answers(*S, D->Now())) {
            ACall.Wait(ATarget.Timeout);
            return NoLink;
        }
        D->TcpSessionOf.insert(Found, Me);
        FLinked = true;
        FLinkKey = ATarget.Key;
        FLinkRegister = Found;
        FLinkGeneration = D->Generation;
        FLinkedPort = 0;
        ACall.State = S;
        return Ok;
    }

    if (HeldByProgram(D, ATarget.Com))
        return PortBusy;
    const int Me = FId;
    switch (WaitUntilFree(D, *ACall.Lock, ATarget.Timeout, [&] { return HeldByAnotherDriver(D, ATarget.Com, Me); })) {
    case TFreeWait::Free:
        break;
    case TFreeWait::StillBusy:
        return PortBusy;
    case TFreeWait::BenchReplaced:
        return NoLink;
    }
    TVirtualPort *P = D->FindPort(ATarget.Com);
    if (!P) {
        ACall.Wait(ATarget.Timeout);
        return NoLink;
    }
    TRegisterState *S = P->RegisterId.isEmpty() ? nullptr : D->Find(P->RegisterId);
    const bool Answers =
        S && Logic::Answers(*S, D->Now()) && S->Register.Baudrate == TOrmelBaudrate::CodeToBaudrate(FBaudRate);
    // The port is open while the command waits for its answer.
    D->OpenBy.insert(ATarget.Com, Me);
    FLinked = true;
    FLinkKey = ATarget.Key;
    FLinkGeneration = D->Generation;
    FLinkedPort = ATarget.Com;
    if (!Answers) {
        FLinkRegister.clear();
        const quint64 Generation = D->Generation;
        ACall.Wait(ATarget.Timeout);
        if (Generation == D->Generation)
            DropLink(D);
        else
            FLinked = false;
        return NoLink;
    }
    FLinkRegister = S->Register.Id;
    ACall.State = S;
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

// --- connection ------------------------------------------------------------------------------

int TVirtualOrmel::Disconnect()
{
    return Run("Disconnect", NoArgs, TRunOption::DriverOnly, [this](TCall &C) {
        DropLink(C.Bench);
        return Ok;
    });
}

int TVirtualOrmel::LockPort()
{
    return Run("LockPort", NoArgs, TRunOption::DriverOnly, [this](TCall &C) {
        if (FConnectionType != OrmelConnectionSerial)
            return Ok;
        TVirtualBench::TPrivate *D = C.Bench;
        const int Com = FComNumber;
        const int Me = FId;
        if (HeldByProgram(D, Com))
            return PortBusy;
        if (FLockedPort != Com)
            ReleaseLock(D);
        if (WaitUntilFree(D, *C.Lock, qMax(FTimeout, 1), [&] { return HeldByAnotherDriver(D, Com, Me); })
            != TFreeWait::Free)
            return PortBusy;
        D->LockedBy.insert(Com, Me);
        FLockedPort = Com;
        FLockGeneration = D->Generation;
        return Ok;
    });
}

int TVirtualOrmel::UnlockPort()
{
    return Run("UnlockPort", NoArgs, TRunOption::DriverOnly, [this](TCall &C) {
        ReleaseLock(C.Bench);
        return Ok;
    });
}

void TVirtualOrmel::ReleaseLock(TVirtualBench::TPrivate *D)
{
    if (FLockedPort && FLockGeneration == D->Generation && D->LockedBy.value(FLockedPort) == FId) {
        D->LockedBy.remove(FLockedPort);
        D->PortReleased.notify_all();
    }
    FLockedPort = 0;
}

// --- the register's network ----------------------------------------------------------------

namespace VirtualRegisterLogic {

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
    if (!S.Register.Model.Table(16) || NetInt(S, 21, 9) == 1)
        return false;
    if (NetInt(S, 21, 6) == 1)
        return S.Register.Model.Table(22) && NetInt(S, 22, 1) == 0;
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
        Since = qMax(Since, S.DhcpStart + qMax<qint64>(S.Register.Network.DhcpDelay, 0));
    *ASince = Since;
    return true;
}

} // namespace

bool NetworkAddress(const TRegisterState &AState, QString *AAddress, int *APort)
{
    const TVirtualRegister &R = AState.Register;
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
    TVirtualRegister &R = AState.Register;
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
    for (auto It = AState.Register.Values.cbegin(); It != AState.Register.Values.cend(); ++It)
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
    for (auto It = AState.Register.Values.cbegin(); It != AState.Register.Values.cend(); ++It)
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
    TVirtualRegister &R = AState.Register;
    if (!R.PendingSerial.isEmpty()) {
        R.Serial = R.PendingSerial;
        R.PendingSerial.clear();
    }
    AState.RestartEnd = ANow + VirtualRestartMs;
    ApplyNetwork(AState, AState.RestartEnd);
}

bool Answers(const TRegisterState &AState, qint64 ANow)
{
    return AState.Register.Powered && (AState.RestartEnd < 0 || ANow >= AState.RestartEnd);
}

} // namespace VirtualRegisterLogic
