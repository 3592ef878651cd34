#include "registration/slip.h"

TSlip::TSlip(int AWidth) : FWidth(AWidth) {}

void TSlip::Clear()
{
    FLines.clear();
}

void TSlip::AddStr(const QString &AStr, bool ACentered)
{
    if (ACentered) {
        const qsizetype Pad = (FWidth - AStr.size()) / 2;
        FLines.append(QString(Pad > 0 ? Pad : 0, u' ') + AStr);
        return;
    }
    if (FWidth < 1) {
        if (!AStr.isEmpty())
            FLines.append(AStr);
        return;
    }
    for (qsizetype Pos = 0; Pos < AStr.size(); Pos += FWidth)
        FLines.append(AStr.mid(Pos, FWidth));
}

void TSlip::AddPair(const QString &AStr1, const QString &AStr2)
{
    if (!FRightAligned) {
        AddPair2(AStr1, AStr2);
        return;
    }
    qsizetype Gap = FWidth - (AStr1.size() + AStr2.size());
    if (Gap < 1)
        Gap = 1;
    AddStr(AStr1 + QString(Gap, u' ') + AStr2, false);
}

void TSlip::AddPair2(const QString &AStr1, const QString &AStr2)
{
    const qsizetype Pad = FWidth2 - AStr1.size();
    FLines.append(AStr1 + QString(Pad > 0 ? Pad : 0, u' ') + QStringLiteral(": ") + AStr2);
}
