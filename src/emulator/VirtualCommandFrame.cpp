// The frame of every command of the virtual driver: the link, fault injection, the password
// and open-document checks, the command's time, the result and the log entry.

#include "emulator/VirtualCommandFrame.h"

#include "device/DeviceWait.h"
#include "device/untUtils2.h"

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

namespace {

constexpr qsizetype MaxLogEntries = 200000;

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
                       TRunOptions AOptions, const std::function<int(TCall &)> &ABody)
{
    const bool NeedsLink = AOptions.testFlag(TRunOption::NeedsLink);
    TVirtualBench::TPrivate *D = VirtualBench().Inside;
    std::unique_lock Lock(D->Mutex);
    TCall Call;
    Call.Bench = D;
    Call.Lock = &Lock;

    TVirtualLogEntry Entry;
    Entry.DriverId = FId;
    Entry.Method = QString::fromLatin1(AMethod);

    int Code = Ok;
    QString Description;
    qint64 NoAnswerWait = 0;

    if (NeedsLink) {
        const TVirtualLinkTarget Target = LinkTarget();
        NoAnswerWait = Target.Timeout;
        Entry.Connection = Target.Key;
        Code = Connect(Call, Target);
    } else {
        NoAnswerWait = qMax(FTimeout, 1);
    }

    if (Code == Ok) {
        if (Call.State)
            Entry.RegisterId = Call.State->Register.Id;
        Entry.Args = AArgs(Call.State);
        // Fault injection comes first: the register answers what the test asked for.
        int FaultIndex = -1;
        const QString Method = Entry.Method;
        for (int I = 0; I < D->Faults.size(); ++I) {
            const TVirtualFault &F = D->Faults[I];
            if (F.Method != Method)
                continue;
            if (!F.RegisterId.isEmpty() && (!Call.State || Call.State->Register.Id != F.RegisterId))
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
        } else if (AOptions.testFlag(TRunOption::NeedsPassword) && Call.State
                   && FPassword != Call.State->Register.AdminPassword) {
            Code = WrongPassword;
        } else if (Call.State && Call.State->Register.FN.ReportOpen && !BelongsToOpenDocument(Method)) {
            Code = DocumentOpen;
        } else {
            Call.Now = D->Now();
            if (Call.State)
                Logic::Update(*Call.State, Call.Now, D->OfdOnline, !FOFDExchangeSuspended);
            Code = ABody(Call);
            Description = Call.Description;
        }
        // The register takes its time to answer; the link stays open meanwhile.
        if (NeedsLink && Code >= 0) {
            const int Rate = FConnectionType == OrmelConnectionTcp ? 0 : TOrmelBaudrate::CodeToBaudrate(FBaudRate);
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
