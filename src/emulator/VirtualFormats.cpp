// What the virtual register's fiscal storage requires of a registration report in the fiscal
// data formats 1.1 and 1.2: the reasons of a re-registration as the set of tag 1205, the
// conditions of use of tag 1290, the format version of tag 1209.

#include "device/untDriver.h"
#include "emulator/VirtualBenchPrivate.h"

using namespace VirtualResult;

namespace {

constexpr int TagChangeReasons = 1205;
constexpr int TagFFDVersion = 1209;
constexpr int TagUsageConditions = 1290;
constexpr int FFD11 = 3;
constexpr int FFD12 = 4;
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
