#pragma once
// Text files of the exchange mode: Windows-1251, CR LF after every line, written in one
// piece so that a failed write leaves neither a half file nor a damaged old one.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDevice;

// Russian description of what went wrong with a file, for an error message; AReading tells
// a missing file apart from one that cannot be opened.
QString FileErrorText(const QFileDevice &AFile, bool AReading);

// Replaces the file by AData, atomically; raises with a Russian message on failure.
void WriteFileAtomically(const QString &AFileName, const QByteArray &AData);

// Reads the whole file; raises with a Russian message when it cannot be opened or read.
QByteArray ReadWholeFile(const QString &AFileName);

// The lines in Windows-1251, each followed by CR LF. A line break inside a line is written
// as one blank so that it cannot start a line of its own; a character that Windows-1251
// cannot hold raises an error naming it and its line, and nothing is written.
QByteArray EncodeAnsiLines(const QStringList &ALines);

// EncodeAnsiLines written with WriteFileAtomically; the error message names the file.
void WriteAnsiTextFile(const QString &AFileName, const QStringList &ALines);
