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

void TSlip::AddWrapped(const QString &AStr, int AIndent)
{
    const QString Str = OneLineText(AStr);
    if (FWidth < 1 || Str.size() <= FWidth) {
        if (!Str.isEmpty())
            FLines.append(Str);
        return;
    }
    // The blanks the text starts with stay on its first line.
    qsizetype Lead = 0;
    while (Lead < Str.size() && Str.at(Lead) == u' ')
        ++Lead;
    const QString Indent(qBound(0, AIndent, FWidth - 1), u' ');
    QString Start(qMin(Lead, qsizetype(FWidth - 1)), u' ');
    QString Line = Start;
    const auto Flush = [&] {
        FLines.append(Line);
        Start = Indent;
        Line = Indent;
    };
    for (QString Word : Str.mid(Lead).split(u' ', Qt::SkipEmptyParts)) {
        if (Line.size() > Start.size() && Line.size() + 1 + Word.size() > FWidth)
            Flush();
        if (Line.size() > Start.size()) {
            Line += u' ' + Word;
            continue;
        }
        // A word longer than what the line holds is cut.
        while (Line.size() + Word.size() > FWidth) {
            const qsizetype Room = FWidth - Line.size();
            Line += Word.left(Room);
            Word = Word.mid(Room);
            Flush();
        }
        Line += Word;
    }
    if (Line.size() > Start.size())
        FLines.append(Line);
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
