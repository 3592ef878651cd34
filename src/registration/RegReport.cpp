#include "registration/RegReport.h"

#include "device/untDriver.h"
#include "registration/RegCodes.h"

#include <QLocale>

namespace {

// Model parameter that tells whether the printer has a cutter.
constexpr int CutterModelParam = 35;
constexpr int FeedLinesAfterReport = 8;

} // namespace

QString ReportDateTimeText(const QDateTime &ADateTime)
{
    const QLocale Locale;
    // The long time format carries the time zone, which the report does not show.
    QString TimeFormat = Locale.timeFormat(QLocale::LongFormat);
    TimeFormat.remove(u't');
    TimeFormat = TimeFormat.trimmed();
    return Locale.toString(ADateTime.date(), QLocale::ShortFormat) + u' '
           + Locale.toString(ADateTime.time(), TimeFormat);
}

void FillRegistrationReport(TSlip &ASlip, const TRegParams &AParams, bool AWithDocument)
{
    if (AWithDocument) {
        ASlip.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
        ASlip.AddPair(QStringLiteral("Дата, Время:"), ReportDateTimeText(AParams.DateTime));
        ASlip.AddPair(QStringLiteral("Номер ФД:"), QString::number(AParams.DocNumber));
        ASlip.AddPair(QStringLiteral("ФПД:"), AParams.FiscalSign);
    }
    ASlip.AddPair(QStringLiteral("РНМ ККТ:"), AParams.RNM);
    ASlip.AddPair(QStringLiteral("ЗН ККТ:"), AParams.KKTSerial);
    ASlip.AddPair(QStringLiteral("ЗН ФН:"), AParams.FNSerial);
    ASlip.AddPair(QStringLiteral("Пользователь:"), AParams.User);
    ASlip.AddPair(QStringLiteral("ИНН пользователя:"), AParams.INN);
    ASlip.AddPair(QStringLiteral("Кассир:"), AParams.Cashier);
    if (!AParams.CashierINN.isEmpty())
        ASlip.AddPair(QStringLiteral("ИНН кассира:"), AParams.CashierINN);
    ASlip.AddPair(QStringLiteral("Адрес расчета:"), AParams.Address);
    ASlip.AddPair(QStringLiteral("Место расчета:"), AParams.PayPlace);
    ASlip.AddPair(QStringLiteral("E-mail отправит.:"), AParams.SenderEmail);
    ASlip.AddPair(QStringLiteral("Сайт налог. органа:"), AParams.TaxOfficeURL);
    QString FFDText;
    FFDName(AParams.FFD, FFDText);
    ASlip.AddPair(QStringLiteral("Версия ФФД:"), FFDText);
    if (!AParams.FirstTime && FFDHasChangeReasons(AParams.FFD)) {
        // ФФД 1.1 and 1.2 give every re-registration a set of reasons instead of one code.
        ASlip.AddStr(QStringLiteral("Причины перерегистр.:"), false);
        const uint32_t Reasons = ChosenBits(AParams.ChangeReasons);
        for (const TChangeReasonInfo &Reason : ChangeReasonBits)
            if (Reasons >> Reason.Bit & 1)
                ASlip.AddWrapped(QStringLiteral(" [") + Reason.Text.toString() + u']', 2);
    } else if (!AParams.FirstTime && !AParams.NewFN) {
        QString ReasonText;
        ReasonCodeName(AParams.ReasonCode, ReasonText);
        ASlip.AddPair(QStringLiteral("Причина перерегистр.:"), ReasonText);
    }
    ASlip.AddPair(QStringLiteral("Имя ОФД:"), AParams.OFDName);
    ASlip.AddPair(QStringLiteral("ИНН ОФД:"), AParams.OFDINN);
    if (!AParams.OFDUrl.isEmpty())
        ASlip.AddPair(QStringLiteral("Сайт ОФД:"), AParams.OFDUrl);

    ASlip.AddStr(QStringLiteral("Системы налогообложения"), false);
    for (const auto &Tax : TaxSystems)
        if (TestBit(AParams.TaxSystem, Tax.Bit))
            ASlip.AddStr(Tax.ReportLine.toString(), false);

    ASlip.AddStr(QStringLiteral("Режим работы"), false);
    for (const auto &Mode : WorkModes)
        if (TestBit(AParams.WorkMode, Mode.Bit)) {
            ASlip.AddStr(Mode.ReportLine.toString(), false);
            if (Mode.Bit == WorkModeAutomatBit)
                ASlip.AddPair(AutomatNumberReportLabel.toString(), AParams.AutomatNumber);
        }

    ASlip.AddStr(QStringLiteral("Признак агента"), false);
    if (AParams.Agent == 0)
        ASlip.AddStr(NoAgentReportLine.toString(), false);
    else
        for (const auto &Agent : Agents)
            if (TestBit(AParams.Agent, Agent.Bit))
                ASlip.AddStr(Agent.ReportLine.toString(), false);

    if (FFDHasUsageConditions(AParams.FFD)) {
        const uint32_t Conditions = ChosenBits(AParams.UsageConditions);
        ASlip.AddStr(QStringLiteral("Условия применения"), false);
        if (Conditions == 0)
            ASlip.AddStr(NoAgentReportLine.toString(), false);
        for (const TUsageConditionInfo &Condition : UsageConditionBits)
            if (Conditions >> Condition.Bit & 1)
                ASlip.AddWrapped(Condition.ReportLine.toString(), 2);
    }
}

int GetCharsPerLine(int AFontType)
{
    Driver->SetFontType(AFontType);
    CheckDriverResult(Driver->GetFontMetrics());
    if (Driver->CharWidth() == 0)
        return 40;
    return Driver->PrintWidth() / Driver->CharWidth();
}

void PrintReceiptLines(const QStringList &ALines)
{
    TDisconnectGuard Guard(Driver);
    for (const QString &Line : ALines) {
        Driver->SetStringForPrinting(Line);
        Driver->PrintString();
        Driver->WaitForPrinting();
    }
    Driver->SetStringQuantity(FeedLinesAfterReport);
    CheckDriverResult(Driver->FeedDocument());
    CheckDriverResult(Driver->WaitForPrinting());
    Driver->SetCutType(true);
    Driver->SetModelParamNumber(CutterModelParam);
    CheckDriverResult(Driver->ReadModelParamValue());
    if (Driver->ModelParamValue().toBool())
        Driver->CutCheck();
}
