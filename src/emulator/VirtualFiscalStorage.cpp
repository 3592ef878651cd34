// The fiscal storage of the virtual register: its states, documents and reports, its life
// (expiry, warnings), the tags a report carries and their checks, among them what the formats
// 1.1 and 1.2 require: the reasons of a re-registration as the set of tag 1205, the conditions
// of use of tag 1290, the format version of tag 1209.

#include "emulator/VirtualCommandFrame.h"

#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "registration/RegCodes.h"

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

namespace {

constexpr int TagChangeReasons = 1205;
constexpr int TagFFDVersion = 1209;
constexpr int TagUsageConditions = 1290;
constexpr int TagCashierINN = 1203;
constexpr int ReportFirst = 0;
constexpr int ReportNewFN = 1;
constexpr int ReportSameFN = 2;

// The field of the fiscal table (logical 18) with the conditions the register keeps.
constexpr int FieldUsageConditions = 17;

// The reasons the order defines: bits 0 to 21 and 31 ("иные причины").
constexpr quint32 DefinedReasons = 0x803FFFFFu;
constexpr quint32 ReasonNewFN = 1u << 0;
constexpr quint32 ReasonFFD = 1u << 21;
// The conditions the register keeps in its fiscal table: printer in an automat (1), excise
// goods (6), marked goods (8), gambling (10), lottery (11), pawnshop (12), insurance (13),
// vending machine (14), catering (15), wholesale trade with organisations and entrepreneurs (16).
constexpr quint32 KeptConditions = (1u << 1) | (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13)
                                   | (1u << 14) | (1u << 15) | (1u << 16);

// The conditions the register takes from its work mode: forms of strict accountability (work
// mode bit 4, condition bit 2), the Internet (5, 5), services (3, 9).
quint32 WorkModeConditions(int AWorkMode)
{
    quint32 Bits = 0;
    if (AWorkMode & (1 << 4))
        Bits |= 1u << 2;
    if (AWorkMode & (1 << 5))
        Bits |= 1u << 5;
    if (AWorkMode & (1 << 3))
        Bits |= 1u << 9;
    return Bits;
}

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

const TVirtualDocument *FindDocument(const TVirtualFiscalStorage &FN, int ANumber)
{
    for (const TVirtualDocument &D : FN.Documents)
        if (D.Number == ANumber)
            return &D;
    return nullptr;
}

} // namespace

namespace VirtualRegisterLogic {

int LastRegistrationFFD(const TVirtualFiscalStorage &AFN)
{
    for (auto It = AFN.Documents.crbegin(); It != AFN.Documents.crend(); ++It)
        if (It->Kind != TVirtualDocument::CloseArchive) {
            if (It->FFD >= 0)
                return It->FFD;
            return It->Tags.contains(TagFFDVersion) ? It->Tags.value(TagFFDVersion).toInt() : -1;
        }
    return -1;
}

const TVirtualDocument *LastDocumentOf(const TVirtualFiscalStorage &AFN)
{
    return FindDocument(AFN, AFN.LastDocument);
}

int RegisterFFD(const TVirtualRegister &ARegister)
{
    int Table = 0, Field = 0;
    return FFDField(ARegister, &Table, &Field) ? ARegister.Value(Table, 1, Field).toInt() : 0;
}

bool HasChangeReasonSet(const TVirtualRegister &ARegister)
{
    const int FFD = RegisterFFD(ARegister);
    return FFD == FFD11 || FFD == FFD12;
}

int CheckFormatTags(const TVirtualRegister &ARegister, int AReportType, int AWorkMode, const QMap<int, QVariant> &ATags,
                    QMap<int, QVariant> *AAdded)
{
    const int FFD = RegisterFFD(ARegister);
    const bool HasReasons = ATags.contains(TagChangeReasons);
    const quint32 Reasons = quint32(ATags.value(TagChangeReasons).toLongLong());
    // Tag 1205 exists from ФФД 1.1 on, and only in a report on a change.
    if (HasReasons && (!HasChangeReasonSet(ARegister) || AReportType == ReportFirst))
        return FNBadTag;
    if (HasChangeReasonSet(ARegister) && AReportType != ReportFirst) {
        if (Reasons == 0)
            return FNNoChangeReasons;
        if (Reasons & ~DefinedReasons)
            return FNBadTag;
        if (AReportType == ReportNewFN && !(Reasons & ReasonNewFN))
            return FNNoNewFNReason;
        if (AReportType == ReportSameFN && (Reasons & ReasonNewFN))
            return FNReasonNeedsNewFN;
        const int Before = LastRegistrationFFD(ARegister.FN);
        if (AReportType == ReportSameFN && Before >= 0 && Before != FFD && !(Reasons & ReasonFFD))
            return FNNoFFDReason;
    }
    quint32 Conditions = 0;
    if (FFD == FFD12) {
        const int Fiscal = ARegister.RealTable(18);
        if (const TVirtualTable *T = ARegister.Model.Table(Fiscal); T && T->Field(FieldUsageConditions))
            Conditions = quint32(ARegister.Value(Fiscal, 1, FieldUsageConditions).toLongLong());
        if (Conditions & ~KeptConditions)
            return FNBadConditions;
        Conditions |= WorkModeConditions(AWorkMode);
    }
    // Registers that know the later formats record the format of every report.
    if (ARegister.Model.Params.contains(FFDVersionsModelParam))
        AAdded->insert(TagFFDVersion, qint64(FFD));
    if (FFD == FFD12)
        AAdded->insert(TagUsageConditions, qint64(Conditions));
    return Ok;
}

} // namespace VirtualRegisterLogic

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

// --- the commands -----------------------------------------------------------------------------

int TVirtualOrmel::FNGetSerial()
{
    return Run("FNGetSerial", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        FSerialNumber = C.Register().FN.Serial;
        return Ok;
    });
}

int TVirtualOrmel::FNGetVersion()
{
    return Run("FNGetVersion", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        FFNSoftVersion = C.Register().FN.Version;
        return Ok;
    });
}

int TVirtualOrmel::FNGetStatus()
{
    return Run("FNGetStatus", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.Register().FN;
        FDocumentNumber = FN.LastDocument;
        if (const TVirtualDocument *D = Logic::LastDocumentOf(FN)) {
            FDate = D->DateTime.date();
            FTime = D->DateTime.time();
        }
        FFNWarningFlags = VirtualFNWarningFlags(FN, C.Bench->RegisterClock(C.Register()));
        FFNState = int(FN.State);
        return Ok;
    });
}

int TVirtualOrmel::FNFindDocument()
{
    const QString Args = QStringLiteral("D=") + QString::number(FDocumentNumber);
    return Run(
        "FNFindDocument", [&](const TRegisterState *) { return Args; },
        TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            const TVirtualDocument *D = FindDocument(C.Register().FN, FDocumentNumber);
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
    return Run("FNGetCurrentSessionParams", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword,
               [this](TCall &C) {
                   FSessionNumber = C.Register().FN.Shift;
                   return Ok;
               });
}

int TVirtualOrmel::FNGetFiscalizationResult()
{
    return Run("FNGetFiscalizationResult", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.Register().FN;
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
    return Run("FNGetInfoExchangeStatus", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        const TVirtualFiscalStorage &FN = C.Register().FN;
        FMessageCount = FN.Unsent;
        // The first document waiting for the ОФД.
        FDate = FN.Unsent > 0 ? FN.FirstUnsent.date() : QDate();
        FTime = FN.Unsent > 0 ? FN.FirstUnsent.time() : QTime();
        return Ok;
    });
}

int TVirtualOrmel::FNGetExpirationTime()
{
    return Run("FNGetExpirationTime", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        FDate = C.Register().FN.ValidUntil;
        return Ok;
    });
}

namespace {

// What keeps a register from starting a fiscal document at all.
int DocumentBlocker(const TVirtualRegister &R, const QDateTime &ANow)
{
    if (R.FN.ValidUntil.isValid() && ANow.date() > R.FN.ValidUntil)
        return FNExpired;
    if (Logic::IsZeroSerial(R.Serial))
        return R.PendingSerial.isEmpty() ? NoSerial : RestartNeeded;
    return Ok;
}

} // namespace

int TVirtualOrmel::FNBeginRegistrationReport()
{
    return Run("FNBeginRegistrationReport", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword,
               [this](TCall &C) {
                   TVirtualFiscalStorage &FN = C.Register().FN;
                   if (FReportTypeInt < 0 || FReportTypeInt > 2)
                       return BadParameter;
                   const TFNState Needed = FReportTypeInt == 2 ? TFNState::Registered : TFNState::NotRegistered;
                   if (FN.State != Needed)
                       return FNWrongState;
                   if (FN.ShiftOpen)
                       return ShiftOpen;
                   if (const int Blocker = DocumentBlocker(C.Register(), C.Bench->RegisterClock(C.Register())))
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
        "FNSendTag", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            TVirtualFiscalStorage &FN = C.Register().FN;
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
TVirtualDocument &TVirtualOrmel::NewDocument(TCall &C, TVirtualDocument::TKind AKind)
{
    TVirtualRegister &R = C.Register();
    TVirtualDocument D;
    D.Kind = AKind;
    D.Number = ++R.FN.LastDocument;
    QDateTime When = C.Bench->RegisterClock(R);
    When.setTime(QTime(When.time().hour(), When.time().minute(), When.time().second()));
    D.DateTime = When;
    D.FiscalSign = FiscalSign(R.FN.Serial, D.Number);
    R.FN.Documents.append(D);
    if (R.FN.Unsent <= 0)
        R.FN.FirstUnsent = D.DateTime;
    ++R.FN.Unsent;
    C.State->LastDocAt = C.Now;
    FDocumentNumber = D.Number;
    FFiscalSignAsString = D.FiscalSign;
    FDate = D.DateTime.date();
    FTime = D.DateTime.time();
    return R.FN.Documents.last();
}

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
        if (OFDINN.isEmpty() || Logic::IsZeroSerial(OFDINN))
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

int TVirtualOrmel::BuildReport(TCall &C, TVirtualDocument::TKind AKind)
{
    const bool Reregistration = AKind == TVirtualDocument::Reregistration;
    TVirtualRegister &R = C.Register();
    TVirtualFiscalStorage &FN = R.FN;
    if (!FN.ReportOpen)
        return FNNoDocument;
    if (Reregistration) {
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
    if (const int Blocker = DocumentBlocker(R, C.Bench->RegisterClock(R)))
        return Blocker;
    // Documents follow one another in time, as for the clock command; the refusal names the
    // last document's date and time.
    const TVirtualDocument *Last = Logic::LastDocumentOf(FN);
    if (const QDateTime Now = C.Bench->RegisterClock(R); Last && Now.addMSecs(-Now.time().msec()) < Last->DateTime) {
        C.Description = VirtualCodeDescription(DateBeforeLastDocument) + QStringLiteral(": ")
                        + Last->DateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        return DateBeforeLastDocument;
    }
    const QString INN = FINN.trimmed();
    const QString RNM = FKKTRegistrationNumber.trimmed();
    if (const int Refusal = RegistrationRefusal(R, INN, RNM, Reregistration))
        return Refusal;
    QMap<int, QVariant> FormatTags;
    if (const int Code = Logic::CheckFormatTags(R, FReportTypeInt, FWorkMode, FN.PendingTags, &FormatTags))
        return Code;

    TVirtualDocument &D = NewDocument(C, AKind);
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

    C.PrintedLines = Logic::PrintDocument(
        R,
        Reregistration ? QStringLiteral("ОТЧЕТ ОБ ИЗМ. ПАРАМЕТРОВ РЕГИСТРАЦИИ") : QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
        {R.Value(Fiscal, 1, 7).toString(), R.Value(Fiscal, 1, 9).toString(), QStringLiteral("ИНН: ") + INN,
         QStringLiteral("РН ККТ: ") + RNM, QStringLiteral("ЗН ККТ: ") + Logic::SerialText(R),
         QStringLiteral("ФН: ") + FN.Serial},
        D);
    return Ok;
}

int TVirtualOrmel::FNBuildRegistrationReport()
{
    const QString Args = ReportArgs();
    return Run(
        "FNBuildRegistrationReport", [&](const TRegisterState *) { return Args; },
        TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) { return BuildReport(C, TVirtualDocument::Registration); });
}

int TVirtualOrmel::FNBuildReregistrationReport()
{
    const QString Args = ReportArgs();
    return Run(
        "FNBuildReregistrationReport", [&](const TRegisterState *) { return Args; },
        TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) { return BuildReport(C, TVirtualDocument::Reregistration); });
}

int TVirtualOrmel::FNCancelDocument()
{
    return Run("FNCancelDocument", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [](TCall &C) {
        TVirtualFiscalStorage &FN = C.Register().FN;
        if (!FN.ReportOpen)
            return FNNoDocument;
        FN.ReportOpen = false;
        FN.PendingTags.clear();
        return Ok;
    });
}

int TVirtualOrmel::FNCloseFiscalMode()
{
    return Run("FNCloseFiscalMode", NoArgs, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        TVirtualRegister &R = C.Register();
        if (R.FN.State != TFNState::Registered || R.FN.ReportOpen)
            return FNWrongState;
        if (R.FN.ShiftOpen)
            return ShiftOpen;
        TVirtualDocument &D = NewDocument(C, TVirtualDocument::CloseArchive);
        R.FN.State = TFNState::ArchiveClosed;
        const int Fiscal = R.RealTable(18);
        C.PrintedLines = Logic::PrintDocument(R, QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ ФН"),
                                              {QStringLiteral("ИНН: ") + R.Value(Fiscal, 1, 2).toString(),
                                               QStringLiteral("РН ККТ: ") + R.Value(Fiscal, 1, 3).toString(),
                                               QStringLiteral("ЗН ККТ: ") + Logic::SerialText(R),
                                               QStringLiteral("ФН: ") + R.FN.Serial},
                                              D);
        return Ok;
    });
}
