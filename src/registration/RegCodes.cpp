#include "registration/RegCodes.h"

#include "core/Exceptions.h"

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
        return DigitValue(AINN, 10) == INNCheckDigit(11, AINN)
            && DigitValue(AINN, 11) == INNCheckDigit(12, AINN);
    return false;
}
