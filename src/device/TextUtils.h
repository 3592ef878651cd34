#pragma once

#include <QString>

// Removes leading and trailing blanks and control characters (codes 0 to 32), as the driver's
// texts are trimmed before they are shown or stored.
inline QString TrimText(const QString &AText)
{
    qsizetype Begin = 0;
    qsizetype End = AText.size();
    while (Begin < End && AText.at(Begin).unicode() <= 32)
        ++Begin;
    while (End > Begin && AText.at(End - 1).unicode() <= 32)
        --End;
    return AText.mid(Begin, End - Begin);
}

// Only the digits 0 to 9, at least one.
inline bool IsDigits(const QString &AText)
{
    for (QChar C : AText)
        if (C < u'0' || C > u'9')
            return false;
    return !AText.isEmpty();
}

// A control character (C0, DEL, C1 such as U+0085) or the line or paragraph separator U+2028 or
// U+2029: what may not stand inside a one-line value.
inline bool IsLineBreakOrControl(QChar AChar)
{
    const QChar::Category Category = AChar.category();
    return Category == QChar::Other_Control || Category == QChar::Separator_Line
           || Category == QChar::Separator_Paragraph;
}

// The text as one line: every control character (C0, DEL, C1 such as U+0085) and the line and
// paragraph separators U+2028 and U+2029 become one blank, CR LF counting as one line break.
// Every value that goes into a report line, a written file or a receipt passes through here,
// so that no value can start a line of its own or put a raw control character into a file.
inline QString OneLineText(const QString &AText)
{
    qsizetype First = 0;
    while (First < AText.size() && !IsLineBreakOrControl(AText.at(First)))
        ++First;
    if (First == AText.size())
        return AText;
    QString Result = AText.left(First);
    Result.reserve(AText.size());
    for (qsizetype I = First; I < AText.size(); ++I) {
        const QChar Char = AText.at(I);
        if (!IsLineBreakOrControl(Char)) {
            Result += Char;
            continue;
        }
        if (Char == u'\r' && I + 1 < AText.size() && AText.at(I + 1) == u'\n')
            ++I;
        Result += u' ';
    }
    return Result;
}

// How much of an outside value a message quotes: enough to recognise it, short enough that the
// box shows at once.
inline constexpr qsizetype QuotedValueLimit = 200;

// The text as a message quotes it: at most ALimit characters, then "…" when there was more (a
// surrogate pair is not split).
inline QString ElidedText(const QString &AText, qsizetype ALimit = QuotedValueLimit)
{
    if (AText.size() <= ALimit)
        return AText;
    qsizetype Cut = ALimit;
    if (Cut > 0 && AText.at(Cut - 1).isHighSurrogate())
        --Cut;
    return AText.left(Cut) + QChar(0x2026);
}
