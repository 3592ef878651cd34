#include "registration/RegCodes.h"

#include "base/Exceptions.h"
#include "device/TextUtils.h"

#include <QStringDecoder>
#include <QStringList>

#include <iterator>

namespace {

void CodeName(const TCodeInfo *ABegin, const TCodeInfo *AEnd, int ACode, QString &AText)
{
    for (auto It = ABegin; It != AEnd; ++It)
        if (It->Code == ACode) {
            AText = It->Name.toString();
            return;
        }
}

// One character as a one-digit number; anything but 0..9 fails like a number conversion.
int DigitValue(const QString &AText, qsizetype AIndex)
{
    const QString Ch = AIndex < AText.size() ? AText.mid(AIndex, 1) : QString();
    if (Ch.size() != 1 || Ch[0] < u'0' || Ch[0] > u'9')
        throw Exception(QStringLiteral("\"") + Ch + QStringLiteral("\" не является целым числом"));
    return Ch[0].unicode() - u'0';
}

} // namespace

void ReasonCodeName(int ACode, QString &AText)
{
    CodeName(std::begin(ReasonCodes), std::end(ReasonCodes), ACode, AText);
}

void FFDName(int ACode, QString &AText)
{
    CodeName(std::begin(FFDCodes), std::end(FFDCodes), ACode, AText);
}

QString BitNumbersText(uint32_t AValue)
{
    QStringList Numbers;
    for (int Bit = 0; Bit < 32; ++Bit)
        if (AValue & (uint32_t(1) << Bit))
            Numbers.append(QString::number(Bit));
    return Numbers.join(QStringLiteral(", "));
}

QString ChangeReasonsProblem(const TRegParams &AParams)
{
    if (AParams.FirstTime || !FFDHasChangeReasons(AParams.FFD))
        return QString();
    const uint32_t Reasons = ChosenBits(AParams.ChangeReasons);
    const bool NewFN = Reasons & (uint32_t(1) << ChangeReasonNewFNBit);
    if (Reasons == 0)
        return QStringLiteral("Внимание!\r\nВыберите причину изменения сведений о ККТ");
    if (AParams.NewFN && !NewFN)
        return QStringLiteral("Внимание!\r\nПри замене ФН нужна причина \"Замена ФН\"");
    if (!AParams.NewFN && NewFN)
        return QStringLiteral("Внимание!\r\nПричина \"Замена ФН\" возможна только при замене ФН");
    return QString();
}

int INNCheckDigit(int ACount, const QString &AINN)
{
    static constexpr int Weights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    int Sum = 0;
    for (int I = 1; I <= ACount - 1; ++I) {
        const int Place = 12 - ACount + I; // 1-based place in Weights
        if (Place < 1 || Place > 11)
            throw Exception(QStringLiteral("Неверная длина ИНН: ") + QString::number(ACount));
        Sum += DigitValue(AINN, I - 1) * Weights[Place - 1];
    }
    return Sum % 11 % 10;
}

bool IsValidINN(const QString &AINN)
{
    if (AINN.size() == 10)
        return DigitValue(AINN, 9) == INNCheckDigit(10, AINN);
    if (AINN.size() == 12)
        return DigitValue(AINN, 10) == INNCheckDigit(11, AINN) && DigitValue(AINN, 11) == INNCheckDigit(12, AINN);
    return false;
}

bool IsValidOrganisationINN(const QString &AINN)
{
    return AINN.size() == 10 && IsDigits(AINN) && IsValidINN(AINN);
}

bool IsValidPersonINN(const QString &AINN)
{
    return AINN.size() == 12 && IsDigits(AINN) && IsValidINN(AINN);
}

void CheckOrganisationINN(const QString &AFieldName, const QString &AINN)
{
    if (!IsValidOrganisationINN(AINN))
        throw Exception(QStringLiteral("Поле \"") + AFieldName
                        + QStringLiteral("\" должно содержать ИНН организации: 10 цифр с верным контрольным числом"));
}

void CheckPersonINN(const QString &AFieldName, const QString &AINN)
{
    if (!IsValidPersonINN(AINN))
        throw Exception(QStringLiteral("Поле \"") + AFieldName
                        + QStringLiteral("\" должно содержать ИНН физического лица: 12 цифр с верными контрольными "
                                         "числами"));
}

namespace {

quint16 Crc16Ccitt(const QByteArray &AData)
{
    quint16 Crc = 0xFFFF;
    for (char C : AData) {
        Crc ^= quint16(quint8(C)) << 8;
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = (Crc & 0x8000) ? quint16((Crc << 1) ^ 0x1021) : quint16(Crc << 1);
    }
    return Crc;
}

QString ZeroPadded(const QString &AText, int AWidth)
{
    return AText.size() >= AWidth ? AText : QString(AWidth - AText.size(), u'0') + AText;
}

} // namespace

QString RNMCheckValue(const QString &AOrderNumber, const QString &AINN, const QString &ASerial)
{
    const QString Text = ZeroPadded(AOrderNumber, 10) + ZeroPadded(AINN, 12) + ZeroPadded(ASerial, 20);
    return QStringLiteral("%1").arg(Crc16Ccitt(Text.toLatin1()), 6, 10, QLatin1Char('0'));
}

bool IsValidRNM(const QString &ARNM, const QString &AINN, const QString &ASerial)
{
    if (ARNM.size() != 16 || !IsDigits(ARNM) || AINN.size() > 12 || ASerial.size() > 20)
        return false;
    return ARNM.mid(10) == RNMCheckValue(ARNM.left(10), AINN, ASerial);
}

bool IsWindows1251Char(char32_t ACode)
{
    if (ACode < 0x80)
        return true;
    // The upper half of the code page, as Unicode characters.
    static const QString Upper = [] {
        char Bytes[128] = {};
        int Count = 0;
        for (int B = 0x80; B <= 0xFF; ++B)
            if (B != 0x98) // the one byte the code page leaves undefined
                Bytes[Count++] = char(B);
        QStringDecoder Decoder("windows-1251");
        return QString(Decoder.decode(QByteArrayView(Bytes, Count)));
    }();
    return ACode <= 0xFFFF && Upper.contains(QChar(char16_t(ACode)));
}

qsizetype UnstorableCharIndex(const QString &AText)
{
    for (qsizetype I = 0; I < AText.size(); ++I) {
        if (IsLineBreakOrControl(AText.at(I)) || !IsWindows1251Char(AText.at(I).unicode()))
            return I;
    }
    return -1;
}

QString InvisibleCharName(char32_t ACode)
{
    switch (ACode) {
    case 0x09:
        return QStringLiteral("табуляция");
    case 0x0A:
        return QStringLiteral("перевод строки");
    case 0x0D:
        return QStringLiteral("возврат каретки");
    case 0x85:
        return QStringLiteral("следующая строка");
    case 0x2028:
        return QStringLiteral("разделитель строк");
    case 0x2029:
        return QStringLiteral("разделитель абзацев");
    case 0x200B:
        return QStringLiteral("пробел нулевой ширины");
    case 0x200C:
    case 0x200D:
    case 0x2060:
        return QStringLiteral("невидимый соединитель");
    case 0x200E:
    case 0x200F:
        return QStringLiteral("знак направления письма");
    case 0xFEFF:
        return QStringLiteral("метка порядка байтов");
    default:
        break;
    }
    if (QChar::isSpace(ACode))
        return QStringLiteral("особый пробел");
    if (QChar::category(ACode) == QChar::Other_Control)
        return QStringLiteral("управляющий символ");
    return QStringLiteral("невидимый символ");
}

void CheckStorableText(const QString &AFieldName, const QString &AText, bool ASecret, bool ANamed)
{
    const qsizetype Index = UnstorableCharIndex(AText);
    if (Index < 0)
        return;
    if (ASecret)
        throw Exception(QStringLiteral("Поле \"") + AFieldName
                        + QStringLiteral("\" содержит недопустимый символ (знак ") + QString::number(Index + 1)
                        + QStringLiteral("): ККТ и файлы отчетов не могут его сохранить"));
    char32_t Code = AText.at(Index).unicode();
    qsizetype Length = 1;
    if (AText.at(Index).isHighSurrogate() && Index + 1 < AText.size() && AText.at(Index + 1).isLowSurrogate()) {
        Code = QChar::surrogateToUcs4(AText.at(Index), AText.at(Index + 1));
        Length = 2;
    }
    // A visible character is shown as well as its number; controls and separators by number only.
    const QString Shown = QChar::isPrint(Code) && !QChar::isSpace(Code) ? AText.mid(Index, Length) : QString();
    const QString Number = QStringLiteral("U+%1").arg(uint(Code), 4, 16, QLatin1Char('0')).toUpper();
    QString What = Shown.isEmpty() ? Number : QStringLiteral("«") + Shown + QStringLiteral("» (") + Number + u')';
    // On an entry page an invisible character is named, with where it stands (characters, not
    // UTF-16 units, counted from 1).
    if (ANamed && Shown.isEmpty())
        What = InvisibleCharName(Code) + u' ' + Number + QStringLiteral(", символ ")
               + QString::number(AText.left(Index).toUcs4().size() + 1);
    throw Exception(QStringLiteral("Поле \"") + AFieldName + QStringLiteral("\" содержит недопустимый символ ") + What
                    + QStringLiteral(": ККТ и файлы отчетов не могут его сохранить"));
}

void CheckFieldLength(const QString &AFieldName, const QString &AText, const TStrField &AField)
{
    // A character outside the code page was refused before; each one left is one in the register.
    const qsizetype Length = AText.toUcs4().size();
    if (AField.Size > 0 && Length > AField.Size)
        throw Exception(QStringLiteral("Поле \"") + AFieldName
                        + QStringLiteral("\" длиннее, чем ККТ может сохранить: %1 символов, а поле ККТ вмещает "
                                         "не более %2")
                              .arg(Length)
                              .arg(AField.Size));
}
