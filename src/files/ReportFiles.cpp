#include "files/ReportFiles.h"

#include "device/untDriver.h"
#include "files/TextFiles.h"
#include "registration/RegCodes.h"

namespace {

QString FileDateTimeText(const QDateTime &ADateTime)
{
    return ADateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString WorkModeLine(const TRegParams &AParams, int ABit)
{
    return WorkModes[ABit].FileLinePrefix.toString() + BoolToFileText(TestBit(AParams.WorkMode, ABit));
}

} // namespace

QString BoolToFileText(bool AFlag)
{
    return AFlag ? QStringLiteral("1") : QStringLiteral("0");
}

QString BitsToFileText(int AValue, int ACount)
{
    QString Result;
    for (int Bit = ACount - 1; Bit >= 0; --Bit)
        Result += TestBit(AValue, Bit) ? u'1' : u'0';
    return Result;
}

QString FileNameSafe(const QString &AText)
{
    QString Result = AText;
    for (QChar &Ch : Result)
        if (Ch < u' ' || QStringView(u"\\/:*?\"<>|").contains(Ch))
            Ch = u'_';
    return Result;
}

QString ReportFileStem(const QString &ASerial, const QDateTime &ADateTime)
{
    return QStringLiteral("78_") + FileNameSafe(ASerial) + u'_' + ADateTime.toString(QStringLiteral("yyMMdd_HHmm"));
}

QString KKTParamsFileName(const QString &AKKTSerial, const QDateTime &ANow)
{
    return QStringLiteral("Параметры_ФР_") + ReportFileStem(AKKTSerial, ANow) + QStringLiteral(".txt");
}

QString RegReportFileName(const QString &AKKTSerial, const QDateTime &ARegDateTime)
{
    return QStringLiteral("Отчет о регистрации ") + ReportFileStem(AKKTSerial, ARegDateTime) + QStringLiteral(".txt");
}

QString CloseFNReportFileName(const QString &AKKTSerial, const QDateTime &ACloseDateTime)
{
    return QStringLiteral("Отчет о закрытии архива ") + ReportFileStem(AKKTSerial, ACloseDateTime)
           + QStringLiteral("_arc.txt");
}

QStringList KKTParamsFileLines(const TQ9KKTParamsRec &AParams)
{
    return {
        QStringLiteral("Параметры ФР"),
        QString(36, u'='),
        QStringLiteral("Код завода: ") + AParams.FactoryCode,
        QStringLiteral("зав. номер ККТ: ") + AParams.KKTSerial,
        QStringLiteral("Модель ККТ: ") + AParams.KKTModel,
        QStringLiteral("зав. номер ФН: ") + AParams.FNSerial,
        QStringLiteral("Модель ФН: ") + AParams.FNModel,
        QStringLiteral("Номер автомата: ") + AParams.AutomatNumber,
    };
}

QStringList CloseFNReportFileLines(const TQ9CloseFNRec &AParams)
{
    return {
        QStringLiteral("Отчёт о закрытии архива"),
        QString(37, u'='),
        QStringLiteral("Тип документа: 3"),
        QStringLiteral("наименование пользователя: ") + AParams.UserName,
        QStringLiteral("адрес: ") + AParams.Address,
        QStringLiteral("место расчетов: ") + AParams.PayPlace,
        QStringLiteral("ИНН пользователя: ") + AParams.INN,
        QStringLiteral("рег. номер ККТ: ") + AParams.RNM,
        QStringLiteral("зав. номер ККТ: ") + AParams.KKTSerial,
        QStringLiteral("версия ФФД: ") + QString::number(AParams.FFD),
        QStringLiteral("номер смены: ") + QString::number(AParams.SessionNumber),
        QStringLiteral("кассир: ") + AParams.Cashier,
        QStringLiteral("ИНН кассира: ") + AParams.CashierINN,
        QStringLiteral("зав. номер ФН: ") + AParams.FNSerial,
        QStringLiteral("дата, время: ") + FileDateTimeText(AParams.DateTime),
        QStringLiteral("порядковый номер ФД: ") + QString::number(AParams.DocNumber),
        QStringLiteral("ФП документа: ") + AParams.FiscalSign,
    };
}

QStringList RegReportFileLines(const TRegParams &AParams)
{
    QStringList Lines{
        QStringLiteral("Отчёт о регистрации"),
        QString(36, u'='),
        QStringLiteral("наименование пользователя: ") + AParams.User,
        QStringLiteral("адрес: ") + AParams.Address,
        QStringLiteral("ИНН пользователя: ") + AParams.INN,
        QStringLiteral("рег. номер ККТ: ") + AParams.RNM,
        QStringLiteral("зав. номер ККТ: ") + AParams.KKTSerial,
        QStringLiteral("системы налогообложения:"),
    };
    for (const auto &Tax : TaxSystems)
        if (TestBit(AParams.TaxSystem, Tax.Bit))
            Lines << Tax.FileLine.toString();
    // The order of the work-mode lines is part of the format.
    Lines << QStringLiteral("Тип документа: ") + QString::number(AParams.DocType) << WorkModeLine(AParams, 1)
          << WorkModeLine(AParams, 3) << WorkModeLine(AParams, 0) << WorkModeLine(AParams, 5)
          << WorkModeLine(AParams, 2) << QStringLiteral("ИНН ОФД: ") + AParams.OFDINN
          << QStringLiteral("признак платежного агента: ") + BitsToFileText(AParams.Agent, 8)
          << QStringLiteral("признак установки принтера в автомате: ") + BoolToFileText(AParams.PrinterInAutomat)
          << WorkModeLine(AParams, 4) << QStringLiteral("место расчетов: ") + AParams.PayPlace
          << QStringLiteral("адрес сайта ФНС: ") + AParams.TaxOfficeURL
          << QStringLiteral("адрес электронной почты отправителя чека: ") + AParams.SenderEmail
          << QStringLiteral("наименование ОФД: ") + AParams.OFDName
          << QStringLiteral("версия ККТ: ") + AParams.VersionKKT
          << QStringLiteral("версия ФФД ККТ: ") + QString::number(AParams.FFD)
          << QStringLiteral("версия ФФД: ") + QString::number(AParams.FFD)
          << QStringLiteral("зав. номер ФН: ") + AParams.FNSerial
          << QStringLiteral("дата, время: ") + FileDateTimeText(AParams.DateTime)
          << QStringLiteral("порядковый номер ФД: ") + QString::number(AParams.DocNumber)
          << QStringLiteral("ФП документа: ") + AParams.FiscalSign << QStringLiteral("кассир: ") + AParams.Cashier;
    // Later formats add their lines at the end, so that the lines above keep their places.
    if (FFDHasUsageConditions(AParams.FFD))
        for (const TUsageConditionInfo &Condition : UsageConditionBits)
            if (Condition.InReportFile && Condition.Bit != UsagePrinterInAutomatBit) // it has its line above
                Lines << Condition.FileWord.toString() + QStringLiteral(": ")
                             + BoolToFileText(ChosenBits(AParams.UsageConditions) >> Condition.Bit & 1);
    if (FFDHasChangeReasons(AParams.FFD))
        Lines << ChangeReasonsFileWord.toString() + QStringLiteral(": ")
                     + BitNumbersText(ChosenBits(AParams.ChangeReasons));
    return Lines;
}

TReplacedChars WriteKKTParamsFile(const TQ9KKTParamsRec &AParams, const QString &AFileName)
{
    return WriteAnsiTextFile(AFileName, KKTParamsFileLines(AParams));
}

TReplacedChars WriteCloseFNReportFile(const TQ9CloseFNRec &AParams, const QString &AFileName)
{
    return WriteAnsiTextFile(AFileName, CloseFNReportFileLines(AParams));
}

TReplacedChars WriteRegReportFile(const TRegParams &AParams, const QString &AFileName)
{
    return WriteAnsiTextFile(AFileName, RegReportFileLines(AParams));
}
