#include "registration/slip.h"

#include "device/TextUtils.h"

TSlip::TSlip(int AWidth) : FWidth(AWidth) {}

void TSlip::Clear()
{
    FLines.clear();
}

void TSlip::AddStr(const QString &AStr, bool ACentered)
{
    const QString Str = OneLineText(AStr);
    if (ACentered) {
        const qsizetype Pad = (FWidth - Str.size()) / 2;
        FLines.append(QString(Pad > 0 ? Pad : 0, u' ') + Str);
        return;
    }
    if (FWidth < 1) {
        if (!Str.isEmpty())
            FLines.append(Str);
        return;
    }
    for (qsizetype Pos = 0; Pos < Str.size(); Pos += FWidth)
        FLines.append(Str.mid(Pos, FWidth));
}

void TSlip::AddPair(const QString &AStr1, const QString &AStr2)
{
    if (!FRightAligned) {
        AddPair2(AStr1, AStr2);
        return;
    }
    const QString Str1 = OneLineText(AStr1);
    const QString Str2 = OneLineText(AStr2);
    qsizetype Gap = FWidth - (Str1.size() + Str2.size());
    if (Gap < 1)
        Gap = 1;
    AddStr(Str1 + QString(Gap, u' ') + Str2, false);
}

void TSlip::AddPair2(const QString &AStr1, const QString &AStr2)
{
    const QString Str1 = OneLineText(AStr1);
    const QString Str2 = OneLineText(AStr2);
    const qsizetype Pad = FWidth2 - Str1.size();
    FLines.append(Str1 + QString(Pad > 0 ? Pad : 0, u' ') + QStringLiteral(": ") + Str2);
}
