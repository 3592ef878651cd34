#pragma once
// Builder of fixed-width text lines: centred texts, texts wrapped at the width, label/value
// pairs with the value at the right edge or in a second column. Lengths count UTF-16 units,
// one per Cyrillic letter. Every text is made one line first (OneLineText): a line break or
// control character in a value becomes a blank and never starts a line of its own.

#include <QString>
#include <QStringList>

class TSlip
{
public:
    explicit TSlip(int AWidth);

    const QStringList &Lines() const { return FLines; }
    int Width() const { return FWidth; }
    void SetWidth(int AWidth) { FWidth = AWidth; }
    int Width2() const { return FWidth2; }
    void SetWidth2(int AWidth2) { FWidth2 = AWidth2; }
    bool RightAligned() const { return FRightAligned; }
    void SetRightAligned(bool AValue) { FRightAligned = AValue; }

    // Empties the lines; the widths and the layout stay.
    void Clear();
    // Centred: padded on the left, never wrapped. Otherwise cut into lines of Width
    // characters; an empty text adds nothing. With a Width below 1 the text is added as one
    // line, since it cannot be cut.
    void AddStr(const QString &AStr, bool ACentered);
    // Wrapped between words at Width (a word longer than the line is the only one cut); the
    // lines after the first start with AIndent blanks. Width below 1: one line.
    void AddWrapped(const QString &AStr, int AIndent = 0);
    // A pair in the current layout: value at the right edge (wrapped when too long) or, when
    // RightAligned is false, as AddPair2.
    void AddPair(const QString &AStr1, const QString &AStr2);
    // Label padded to Width2, then ": " and the value, as one line.
    void AddPair2(const QString &AStr1, const QString &AStr2);

private:
    QStringList FLines;
    int FWidth;
    int FWidth2 = 0;
    bool FRightAligned = false;
};
