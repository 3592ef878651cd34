#include "registration/RegProcedure.h"

#include "base/Exceptions.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "registration/OFDFieldTable.h"
#include "registration/RegCodes.h"

#include <iterator>

namespace {

// Fiscal-data tags sent inside the report.
constexpr int TagAgent = 1057;
constexpr int TagCashierINN = 1203;
constexpr int TagChangeReasons = 1205;

// One ОФД setting of the record into its cell of the register.
void WriteOFDField(const TOFDFieldInfo &AField, const TRegParams &AParams)
{
    if (const auto *Cell = std::get_if<TStrField>(&AField.Cell))
        WriteField(*Cell, AParams.*AField.Text);
    else
        WriteField(std::get<TIntField>(AField.Cell), AParams.OFDPort);
}

// The last report's document could not be cancelled: the register keeps it open and refuses
// every table write until it is.
bool ReportLeftOpen = false;

// Whether a cancel with result ACode leaves the document open: a register that has none open
// says so.
bool LeftOpen(int ACode)
{
    return ACode != 0 && ACode != OrmelResultNoDocument;
}

} // namespace

TRegReportType RegReportType(const TRegParams &AParams)
{
    if (AParams.FirstTime)
        return rtFirstRegistration;
    return AParams.NewFN ? rtNewFN : rtReregistration;
}

void WriteOFDSettings(const TRegParams &AParams, const std::function<void()> &AFiscalRest)
{
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        if (!Field.ServerLink)
            WriteOFDField(Field, AParams);
    if (AFiscalRest)
        AFiscalRest();
    if (AParams.OFDEnabled)
        for (const TOFDFieldInfo &Field : OFDFieldTable)
            if (Field.ServerLink)
                WriteOFDField(Field, AParams);
}

// The registration in this order; ФФД 1.2 adds, at the places marked:
//   settings: table 18 field 17, the conditions of use, after the agent kinds;
//   report:   tag 1205, the reasons of a re-registration (ФФД 1.1 too), after tag 1203.
// For ФФД 1.05 and earlier nothing changes.
void WriteRegParams(const TRegParams &AParams)
{
    const bool Alt = IsAltLayoutModel();
    if (ReportLeftOpen)
        ReportLeftOpen = LeftOpen(Driver->FNCancelDocument());

    WriteField(DeviceField::TaxSystem, AParams.TaxSystem);
    WriteField(DeviceField::User, AParams.User);
    WriteField(DeviceField::Cashier, AParams.Cashier);
    WriteField(DeviceField::Address, AParams.Address);
    WriteOFDSettings(AParams, [&] {
        // Place of settlement, sender e-mail and agent kinds are fields that older models lack.
        WriteField(DeviceField::PayPlace, AParams.PayPlace);
        WriteField(DeviceField::SenderEmail, AParams.SenderEmail);
        // Alt-layout models take the agent kinds as a tag of the report instead.
        if (!Alt)
            WriteField(DeviceField::Agent, AParams.Agent);
        if (FFDHasUsageConditions(AParams.FFD))
            WriteField(DeviceField::UsageConditions, int(ChosenBits(AParams.UsageConditions)));
    });
    if (IsWorkModeAutomatic(AParams.WorkMode) && AParams.OFDEnabled)
        WriteField(DeviceField::AutomatNumber, AParams.AutomatNumber);
    WriteFFDVersion(AParams.FFD);

    const TRegReportType ReportType = RegReportType(AParams);
    Driver->SetReportTypeInt(ReportType);
    bool Begun = false;
    try {
        CheckDriverResult(Driver->FNBeginRegistrationReport());
        Begun = true;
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
        // The open document must not stay behind; a failure to cancel it is not reported (the
        // failure that stopped the report is), and the next registration cancels it first.
        const int Cancelled = Driver->FNCancelDocument();
        ReportLeftOpen = Begun && LeftOpen(Cancelled);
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
    AParams.KKTSerial = TrimText(ReadField(DeviceField::KKTSerial));
    AParams.Cashier = TrimText(ReadField(DeviceField::Cashier));
    AParams.User = TrimText(ReadField(DeviceField::User));
    AParams.Address = TrimText(ReadField(DeviceField::Address));
    AParams.OFDName = TrimText(ReadField(DeviceField::OFDName));
    AParams.OFDUrl = TrimText(ReadField(DeviceField::OFDUrl));
    AParams.OFDINN = TrimText(ReadField(DeviceField::OFDINN));
    AParams.VersionKKT = QStringLiteral("001");
    AParams.DocType = AParams.FirstTime ? 1 : 2;
}

void ReadCloseFNReport(TQ9CloseFNRec &AParams, bool AClosedBefore, int &ADone)
{
    TQ9CloseFNRec &P = AParams;
    const std::function<void()> Reads[] = {
        [&] {
            if (!AClosedBefore) {
                P.DocNumber = Driver->DocumentNumber();
                P.FiscalSign = Driver->FiscalSignAsString();
                return;
            }
            // The closing document is the storage's last one, which FNGetStatus designates.
            CheckDriverResult(Driver->FNGetStatus());
            P.DocNumber = Driver->DocumentNumber();
            CheckDriverResult(Driver->FNFindDocument());
            P.FiscalSign = Driver->FiscalSignAsString();
        },
        [&] { P.Address = TrimText(ReadField(DeviceField::Address)); },
        // Models older than the place of settlement have no such field: the line stays empty.
        [&] { P.PayPlace = TrimText(ReadField(DeviceField::PayPlace)); },
        [&] { P.UserName = TrimText(ReadField(DeviceField::User)); },
        [&] { P.INN = TrimText(ReadField(DeviceField::INN)); },
        [&] { P.RNM = TrimText(ReadField(DeviceField::RNM)); },
        [&] { P.KKTSerial = TrimText(ReadField(DeviceField::KKTSerial)); },
        [&] { P.FFD = ReadFFDVersion(); },
        [&] {
            P.Cashier = TrimText(ReadField(DeviceField::Cashier));
            P.CashierINN.clear();
        },
        [&] { P.FNSerial = TrimText(ReadField(DeviceField::FNSerial)); },
        // The document number the closing left in the driver designates the closing document.
        [&] {
            CheckDriverResult(Driver->FNGetStatus());
            CheckDriverResult(Driver->FNFindDocument());
            P.DateTime = QDateTime(Driver->Date(), Driver->Time());
        },
        [&] {
            CheckDriverResult(Driver->FNGetCurrentSessionParams());
            P.SessionNumber = Driver->SessionNumber();
        },
    };
    for (; ADone < int(std::size(Reads)); ++ADone)
        Reads[ADone]();
}
