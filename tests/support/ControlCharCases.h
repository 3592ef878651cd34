#pragma once
// The characters that must never reach a report line, a written file or a receipt as they are:
// each of these inside a value becomes one blank.

#include <QString>

struct TControlCharCase
{
    const char *Name;
    QString Chars;
};

inline const TControlCharCase ControlCharCases[] = {
    {"CR", QStringLiteral("\r")},
    {"LF", QStringLiteral("\n")},
    {"CR LF", QStringLiteral("\r\n")},
    {"LS U+2028", QString(QChar(0x2028))},
    {"PS U+2029", QString(QChar(0x2029))},
    {"NEL U+0085", QString(QChar(0x85))},
    {"NUL", QString(QChar(0))},
    {"TAB", QStringLiteral("\t")},
    {"VT", QStringLiteral("\v")},
    {"FF", QStringLiteral("\f")},
    {"RS", QString(QChar(0x1E))},
    {"ESC", QString(QChar(0x1B))},
    {"DEL", QString(QChar(0x7F))},
    {"CSI U+009B", QString(QChar(0x9B))},
};
