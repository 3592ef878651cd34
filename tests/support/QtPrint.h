#pragma once
// Readable Qt strings in the messages of failed expectations. Every test file gets this header
// first (a compile option), so all of them print strings the same way.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &AText, std::ostream *AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

inline void PrintTo(const QStringList &ALines, std::ostream *AStream)
{
    *AStream << "{\n";
    for (const QString &Line : ALines)
        *AStream << "  \"" << Line.toStdString() << "\"\n";
    *AStream << "}";
}
