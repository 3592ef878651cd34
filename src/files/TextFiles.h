#pragma once
// Text files of the exchange mode: Windows-1251, CR LF after every line, written in one
// piece so that a failed write leaves neither a half file nor a damaged old one.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QFileDevice;

// Russian description of what went wrong with a file, for an error message; AReading tells
// a missing file apart from one that cannot be opened.
QString FileErrorText(const QFileDevice &AFile, bool AReading);

// Replaces the file by AData, atomically; raises with a Russian message on failure.
void WriteFileAtomically(const QString &AFileName, const QByteArray &AData);
// The same without raising: false on failure, with the reason (the system's own words
// included) in AReason; the old file is left as it was.
bool TryWriteFileAtomically(const QString &AFileName, const QByteArray &AData, QString *AReason);

// Reads the whole file; raises with a Russian message when it cannot be opened or read.
QByteArray ReadWholeFile(const QString &AFileName);

// Characters that Windows-1251 cannot hold, each once, in the order they first occur.
using TReplacedChars = QList<char32_t>;

// The lines in Windows-1251, each followed by CR LF. Each line is made one line first
// (OneLineText), so that no value can start a line of its own or put a control character into
// the file; a character that Windows-1251 cannot hold is written as "?" and added to
// AReplaced.
QByteArray EncodeAnsiLines(const QStringList &ALines, TReplacedChars *AReplaced = nullptr);

// EncodeAnsiLines written with WriteFileAtomically; the error message names the file. Gives
// the characters written as "?".
TReplacedChars WriteAnsiTextFile(const QString &AFileName, const QStringList &ALines);

// What the user is told after AFileName was written with AChars replaced by "?"; empty when
// nothing was replaced.
QString ReplacedCharsNotice(const QString &AFileName, const TReplacedChars &AChars);
