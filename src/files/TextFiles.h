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

// What a text file of the wizard may be at most: a parameter file or a template is a few
// kilobytes.
inline constexpr qint64 MaxTextFileSize = 1024 * 1024;

// Reads the whole file, which must be a regular file of at most AMaxSize bytes: a FIFO (which
// would block the open), a device (which would never end), a folder or a bigger file is
// refused at once. False with the problem in Russian (without the file's name) in AProblem.
bool TryReadRegularFile(const QString &AFileName, qint64 AMaxSize, QByteArray *AData, QString *AProblem);
// The same, raising "Не удалось прочитать файл "<name>": <problem>".
QByteArray ReadWholeFile(const QString &AFileName, qint64 AMaxSize = MaxTextFileSize);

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
