#include "files/ParamFileReader.h"

#include "base/Exceptions.h"
#include "device/TextUtils.h"
#include "device/untDriver.h"
#include "files/TextFiles.h"
#include "registration/RegCodes.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

enum class TEncoding
{
    Ansi,
    Utf8,
    Utf16LE,
    Utf16BE
};

QString EncodingName(TEncoding AEncoding)
{
    switch (AEncoding) {
    case TEncoding::Ansi:
        return QStringLiteral("Windows-1251");
    case TEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TEncoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case TEncoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    }
    return QString();
}

// Number of the line (from 1) that holds position APos of the text.
qsizetype LineOfPosition(const QString &AText, qsizetype APos)
{
    qsizetype Line = 1;
    for (qsizetype I = 0; I < APos && I < AText.size(); ++I) {
        if (AText[I] == u'\n')
            ++Line;
        else if (AText[I] == u'\r' && !(I + 1 < AText.size() && AText[I + 1] == u'\n'))
            ++Line;
    }
    return Line;
}

[[noreturn]] void RaiseBadBytes(TEncoding AEncoding, const QString &AText, qsizetype APos)
{
    throw Exception(QStringLiteral("Файл параметров не читается в кодировке ") + EncodingName(AEncoding)
                    + QStringLiteral(": недопустимые байты в строке ") + QString::number(LineOfPosition(AText, APos)));
}

// Position of the first unpaired surrogate, or -1.
qsizetype BadSurrogate(const QString &AText)
{
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar Ch = AText[I];
        if (Ch.isHighSurrogate()) {
            if (I + 1 < AText.size() && AText[I + 1].isLowSurrogate())
                ++I;
            else
                return I;
        } else if (Ch.isLowSurrogate()) {
            return I;
        }
    }
    return -1;
}

// An optional sign and decimal digits that fit in 32 bits.
bool ParseInt32(const QString &AText, int &AValue)
{
    qsizetype Pos = 0;
    bool Negative = false;
    if (Pos < AText.size() && (AText[Pos] == u'+' || AText[Pos] == u'-')) {
        Negative = AText[Pos] == u'-';
        ++Pos;
    }
    if (Pos == AText.size())
        return false;
    qint64 Value = 0;
    for (; Pos < AText.size(); ++Pos) {
        const char16_t Ch = AText[Pos].unicode();
        if (Ch < u'0' || Ch > u'9')
            return false;
        Value = Value * 10 + (Ch - u'0');
        if (Value > qint64(INT32_MAX) + 1)
            return false;
    }
    if (Negative)
        Value = -Value;
    if (Value < INT32_MIN || Value > INT32_MAX)
        return false;
    AValue = int(Value);
    return true;
}

bool HasAttr(const QStringList &ALines, const QString &AName)
{
    try {
        GetFileAttr(ALines, AName);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

[[noreturn]] void RaiseBadValue(const QString &AName, const QString &AText)
{
    throw Exception(QStringLiteral("Некорректное значение атрибута файла\"") + AName + QStringLiteral("\": ")
                    + ElidedText(AText));
}

[[noreturn]] void RaiseWrongFFD(const QString &AName, const QString &AVersions)
{
    throw Exception(QStringLiteral("Атрибут файла \"") + AName + QStringLiteral("\" допустим только для ") + AVersions);
}

// The optional attributes of the later formats: a flag for each condition of use of ФФД 1.2
// and the bit numbers of the reasons of a re-registration in ФФД 1.1 and 1.2 ("0, 21").
// Set for an earlier ФФД they are refused rather than lost; cleared they are no matter.
void ReadFFD12Attrs(TRegParams &AParams, const QStringList &ALines)
{
    uint32_t Conditions = 0;
    for (const TUsageConditionInfo &Condition : UsageConditionBits) {
        const QString Name = Condition.FileWord.toString();
        if (!HasAttr(ALines, Name) || !GetFileAttrBool(ALines, Name))
            continue;
        if (!FFDHasUsageConditions(AParams.FFD))
            RaiseWrongFFD(Name, QStringLiteral("ФФД 1.2"));
        Conditions |= uint32_t(1) << Condition.Bit;
    }
    uint32_t Reasons = 0;
    const QString Name = ChangeReasonsFileWord.toString();
    if (HasAttr(ALines, Name)) {
        const QString Text = TrimText(GetFileAttr(ALines, Name));
        static const QRegularExpression Separators(QStringLiteral("[,\\s]+"));
        for (const QString &Number : Text.split(Separators, Qt::SkipEmptyParts)) {
            int Bit = -1;
            if (!ParseInt32(Number, Bit) || Bit < 0 || Bit > 31 || !(DefinedBits(ChangeReasonBits) >> Bit & 1))
                RaiseBadValue(Name, Text);
            Reasons |= uint32_t(1) << Bit;
        }
        if (Reasons != 0 && !FFDHasChangeReasons(AParams.FFD))
            RaiseWrongFFD(Name, QStringLiteral("ФФД 1.1 и 1.2"));
    }
    AParams.UsageConditions = Conditions;
    AParams.ChangeReasons = Reasons;
    if (FFDHasUsageConditions(AParams.FFD))
        AParams.PrinterInAutomat = Conditions >> UsagePrinterInAutomatBit & 1;
}

} // namespace

QStringList DecodeParamFile(const QByteArray &AData)
{
    TEncoding Encoding = TEncoding::Ansi;
    QByteArrayView Bytes(AData);
    if (Bytes.startsWith("\xEF\xBB\xBF")) {
        Encoding = TEncoding::Utf8;
        Bytes = Bytes.sliced(3);
    } else if (Bytes.startsWith("\xFF\xFE")) {
        Encoding = TEncoding::Utf16LE;
        Bytes = Bytes.sliced(2);
    } else if (Bytes.startsWith("\xFE\xFF")) {
        Encoding = TEncoding::Utf16BE;
        Bytes = Bytes.sliced(2);
    }

    // A NUL character (a zero byte, or a zero code unit in UTF-16) is in no text: the file is not
    // one, or not in the encoding it is read in.
    qsizetype Nul = -1;
    bool OddTail = false;
    if (Encoding == TEncoding::Utf16LE || Encoding == TEncoding::Utf16BE) {
        const qsizetype End = Bytes.size() - Bytes.size() % 2;
        for (qsizetype I = 0; I < End && Nul < 0; I += 2)
            if (Bytes[I] == 0 && Bytes[I + 1] == 0)
                Nul = I;
        OddTail = End != Bytes.size();
    } else {
        Nul = Bytes.indexOf('\0');
    }

    const auto Decode = [Encoding](QByteArrayView AText, bool *AError) {
        QStringDecoder Decoder(Encoding == TEncoding::Ansi      ? QStringDecoder("windows-1251")
                               : Encoding == TEncoding::Utf8    ? QStringDecoder(QStringConverter::Utf8)
                               : Encoding == TEncoding::Utf16LE ? QStringDecoder(QStringConverter::Utf16LE)
                                                                : QStringDecoder(QStringConverter::Utf16BE));
        QString Text = Decoder.decode(AText);
        *AError = Decoder.hasError();
        return Text;
    };
    bool Error = false;
    if (Nul >= 0)
        throw Exception(QStringLiteral("Файл параметров не читается: нулевой байт в строке ")
                        + QString::number(LineOfPosition(Decode(Bytes.first(Nul), &Error), Nul))
                        + QStringLiteral(" (это не текстовый файл или он в другой кодировке)"));
    if (OddTail)
        Bytes = Bytes.first(Bytes.size() - 1);
    QString Text = Decode(Bytes, &Error);
    switch (Encoding) {
    case TEncoding::Ansi:
        // Windows-1251 leaves one byte undefined (0x98), which the decoder gives as a C1 control
        // character: a file with it is in another encoding.
        for (qsizetype I = 0; I < Text.size(); ++I)
            if (Text[I].unicode() >= 0x80 && Text[I].unicode() <= 0x9F)
                RaiseBadBytes(Encoding, Text, I);
        break;
    case TEncoding::Utf8:
        if (Error)
            RaiseBadBytes(Encoding, Text, Text.indexOf(QChar::ReplacementCharacter));
        break;
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE: {
        const qsizetype Bad = BadSurrogate(Text);
        if (Bad >= 0)
            RaiseBadBytes(Encoding, Text, Bad);
        if (OddTail)
            RaiseBadBytes(Encoding, Text, Text.size());
        break;
    }
    }

    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            Lines.append(Text.mid(Start, I - Start));
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
            Start = I + 1;
        }
    }
    if (Start < Text.size())
        Lines.append(Text.mid(Start));
    return Lines;
}

QString GetFileAttr(const QStringList &ALines, const QString &AName)
{
    const QString Prefix = AName.toUpper() + u':';
    for (const QString &Line : ALines) {
        if (!Line.toUpper().startsWith(Prefix))
            continue;
        QString Value = Line.mid(Line.indexOf(u':') + 1);
        if (Value.startsWith(u' '))
            Value.remove(0, 1);
        return Value;
    }
    throw Exception(QStringLiteral("Не найден атрибут файла: ") + AName);
}

bool GetFileAttrBool(const QStringList &ALines, const QString &AName)
{
    return TrimText(GetFileAttr(ALines, AName)) == QStringLiteral("1");
}

int GetFileAttrInt(const QStringList &ALines, const QString &AName)
{
    const QString Text = TrimText(GetFileAttr(ALines, AName));
    int Value = 0;
    if (!ParseInt32(Text, Value))
        RaiseBadValue(AName, Text);
    return Value;
}

int GetFileAttrIntDef(const QStringList &ALines, const QString &AName, int ADefault)
{
    try {
        return GetFileAttrInt(ALines, AName);
    } catch (const Exception &) {
        return ADefault;
    }
}

uint8_t TaxSystemFromCode(int ACode)
{
    uint8_t Result = 0;
    if (ACode < 0 || ACode > 5)
        throw Exception(QStringLiteral("Некорректная система налогообложения: ") + QString::number(ACode));
    SetBit(Result, ACode);
    return Result;
}

void ReadRegParams(TRegParams &AParams, const QStringList &ALines)
{
    namespace Attr = ParamFileAttr;
    const auto Text = [&ALines](QStringView AName) { return GetFileAttr(ALines, AName.toString()); };
    const auto Flag = [&ALines](QStringView AName) { return GetFileAttrBool(ALines, AName.toString()); };

    AParams.User = Text(Attr::User);
    AParams.Address = Text(Attr::Address);
    AParams.INN = Text(Attr::INN);
    AParams.RNM = Text(Attr::RNM);
    AParams.CashierINN = Text(Attr::CashierINN);
    AParams.Cashier = Text(Attr::CashierPost);
    if (!AParams.Cashier.isEmpty())
        AParams.Cashier += u' ';
    AParams.Cashier += Text(Attr::CashierName);
    AParams.TaxSystem = TaxSystemFromCode(GetFileAttrInt(ALines, Attr::TaxSystem.toString()));

    AParams.Agent = 0;
    if (Flag(Attr::BankPayAgent))
        SetAgentBankPayAgent(AParams.Agent);
    if (Flag(Attr::BankPaySubagent))
        SetAgentBankPaySubagent(AParams.Agent);
    if (Flag(Attr::PayAgent))
        SetAgentPayAgent(AParams.Agent);
    // The payment subagent has an attribute of its own, and an optional one: a bank subagent
    // does not imply a payment subagent.
    const QString SubagentAttr = Attr::PaySubagent.toString();
    if (HasAttr(ALines, SubagentAttr) && GetFileAttrBool(ALines, SubagentAttr))
        SetAgentPaySubagent(AParams.Agent);

    AParams.WorkMode = 0;
    if (Flag(Attr::Autonomous))
        SetWorkModeAutonomous(AParams.WorkMode);
    if (Flag(Attr::BSO))
        SetWorkModeBSO(AParams.WorkMode);
    if (Flag(Attr::Encryption))
        SetWorkModeEncryption(AParams.WorkMode);
    if (Flag(Attr::Automatic))
        SetWorkModeAutomatic(AParams.WorkMode);
    if (Flag(Attr::Services))
        SetWorkModeServices(AParams.WorkMode);
    if (Flag(Attr::Internet))
        SetWorkModeInternet(AParams.WorkMode);

    AParams.AutomatNumber = Text(Attr::AutomatNumber);
    AParams.PayPlace = Text(Attr::PayPlace);
    AParams.OFDName = Text(Attr::OFDName);
    AParams.OFDINN = Text(Attr::OFDINN);
    AParams.OFDServer = Text(Attr::OFDServer);
    AParams.OFDPort = GetFileAttrInt(ALines, Attr::OFDPort.toString());
    AParams.FFD = GetFileAttrInt(ALines, Attr::FFD.toString());
    AParams.SenderEmail = Text(Attr::SenderEmail);
    AParams.TaxOfficeURL = Text(Attr::TaxOfficeURL);
    AParams.ReasonCode = GetFileAttrIntDef(ALines, Attr::ReasonCode.toString(), -1);
    ReadFFD12Attrs(AParams, ALines);
}

void ReadRegParamsFile(TRegParams &AParams, const QString &AFileName)
{
    ReadRegParams(AParams, DecodeParamFile(ReadWholeFile(AFileName)));
}
