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
