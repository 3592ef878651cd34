#pragma once
// Readable Qt strings in the messages of failed expectations.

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
