#include "registration/RegProcedure.h"

#include "base/Exceptions.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "registration/RegCodes.h"

#include <functional>

namespace {

// Fiscal-data tags sent inside the report.
constexpr int TagAgent = 1057;
constexpr int TagCashierINN = 1203;
constexpr int TagChangeReasons = 1205;

// Logical tables and their fields.
constexpr int TableFiscal = 18;
constexpr int TableOFD = 19;
constexpr int TableAutomat = 24;

// The conditions of use of ФФД 1.2 (the bits of tag 1290 the register does not take from its
// work mode), kept by the register like the agent kinds.
constexpr int FieldUsageConditions = 17;

// Result of a table access to a field the register does not have.
constexpr int NoSuchField = 93;

// Place of settlement, sender e-mail and agent kinds are fields that older models lack. An empty
// value (or no agent) needs no field, so their absence is no error then; a value that the model
// cannot keep still fails with the register's message.
void WriteOptionalField(bool AEmpty, const std::function<void()> &AWrite)
{
    try {
        AWrite();
    } catch (const Exception &) {
        if (AEmpty && Driver->ResultCode() == NoSuchField)
            return;
        throw;
    }
}

} // namespace

TRegReportType RegReportType(const TRegParams &AParams)
{
    if (AParams.FirstTime)
        return rtFirstRegistration;
    return AParams.NewFN ? rtNewFN : rtReregistration;
}

// The registration in this order; ФФД 1.2 adds, at the places marked:
//   settings: table 18 field 17, the conditions of use, after the agent kinds;
//   report:   tag 1205, the reasons of a re-registration (ФФД 1.1 too), after tag 1203.
// For ФФД 1.05 and earlier nothing changes.
void WriteRegParams(const TRegParams &AParams)
{
    const bool Alt = IsAltLayoutModel();

    WriteTableInt(TableFiscal, 1, 5, AParams.TaxSystem);
    WriteTableStr(TableFiscal, 1, 7, AParams.User);
    WriteTableStr(TableFiscal, 1, 8, AParams.Cashier);
    WriteTableStr(TableFiscal, 1, 9, AParams.Address);
    WriteTableStr(TableFiscal, 1, 10, AParams.OFDName);
    WriteTableStr(TableFiscal, 1, 11, AParams.OFDUrl);
    WriteTableStr(TableFiscal, 1, 12, AParams.OFDINN);
    WriteTableStr(TableFiscal, 1, 13, AParams.TaxOfficeURL);
    WriteOptionalField(AParams.PayPlace.isEmpty(), [&] { WriteTableStr(TableFiscal, 1, 14, AParams.PayPlace); });
    WriteOptionalField(AParams.SenderEmail.isEmpty(),
                       [&] { WriteTableStr(TableFiscal, 1, 15, AParams.SenderEmail); });
    // Alt-layout models take the agent kinds as a tag of the report instead.
    if (!Alt)
        WriteOptionalField(AParams.Agent == 0, [&] { WriteTableInt(TableFiscal, 1, 16, AParams.Agent); });
    if (FFDHasUsageConditions(AParams.FFD))
        WriteTableInt(TableFiscal, 1, FieldUsageConditions, int(ChosenBits(AParams.UsageConditions)));
    if (AParams.OFDEnabled) {
        WriteTableStr(TableOFD, 1, 1, AParams.OFDServer);
        WriteTableInt(TableOFD, 1, 2, AParams.OFDPort);
    }
    if (IsWorkModeAutomatic(AParams.WorkMode) && AParams.OFDEnabled)
        WriteTableStr(TableAutomat, 1, 1, AParams.AutomatNumber);
    WriteFFDVersion(AParams.FFD);

    const TRegReportType ReportType = RegReportType(AParams);
    Driver->SetReportTypeInt(ReportType);
    try {
        CheckDriverResult(Driver->FNBeginRegistrationReport());
        if (Alt && AParams.Agent != 0)
            SendTagInt(TagAgent, AParams.Agent);
        if (!AParams.CashierINN.isEmpty())
            SendTagStr(TagCashierINN, AParams.CashierINN);
        if (ReportType != rtFirstRegistration && FFDHasChangeReasons(AParams.FFD))
            SendTagBits(TagChangeReasons, ChosenBits(AParams.ChangeReasons));
        Driver->SetINN(AParams.INN);
        Driver->SetKKTRegistrationNumber(AParams.RNM);
        Driver->SetTaxType(AParams.TaxSystem);
        Driver->SetWorkMode(AParams.WorkMode);
        Driver->SetRegistrationReasonCode(AParams.ReasonCode);
        if (ReportType == rtReregistration)
            CheckDriverResult(Driver->FNBuildReregistrationReport());
        else
            CheckDriverResult(Driver->FNBuildRegistrationReport());
    } catch (...) {
        // The open document must not stay behind; a failure to cancel it is not reported.
        Driver->FNCancelDocument();
        throw;
    }
}

void ReadRegistrationResult(TRegParams &AParams)
{
    CheckDriverResult(Driver->WaitForPrinting());
    CheckDriverResult(Driver->FNGetSerial());
    AParams.FNSerial = Driver->SerialNumber();
    CheckDriverResult(Driver->FNGetFiscalizationResult());
    AParams.DateTime = QDateTime(Driver->Date(), Driver->Time());
    AParams.INN = TrimText(Driver->INN());
    AParams.RNM = TrimText(Driver->KKTRegistrationNumber());
    AParams.TaxSystem = static_cast<uint8_t>(Driver->TaxType() & 0xFF);
    AParams.WorkMode = static_cast<uint8_t>(Driver->WorkMode() & 0xFF);
    AParams.ReasonCode = Driver->RegistrationReasonCode();
    AParams.DocNumber = Driver->DocumentNumber();
    AParams.FiscalSign = Driver->FiscalSignAsString();
    AParams.KKTSerial = TrimText(ReadTableStr(TableFiscal, 1, 1));
    AParams.Cashier = TrimText(ReadTableStr(TableFiscal, 1, 8));
    AParams.User = TrimText(ReadTableStr(TableFiscal, 1, 7));
    AParams.Address = TrimText(ReadTableStr(TableFiscal, 1, 9));
    AParams.OFDName = TrimText(ReadTableStr(TableFiscal, 1, 10));
    AParams.OFDUrl = TrimText(ReadTableStr(TableFiscal, 1, 11));
    AParams.OFDINN = TrimText(ReadTableStr(TableFiscal, 1, 12));
    AParams.VersionKKT = QStringLiteral("001");
    AParams.DocType = AParams.FirstTime ? 1 : 2;
}
