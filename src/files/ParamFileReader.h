#pragma once
// The parameter file of the exchange mode: one attribute a line, "name: value". A byte
// order mark selects UTF-8, UTF-16 LE or BE; a file without one is read as Windows-1251.
// Lines end in CR LF, LF or CR.

#include "registration/RegParams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Optional attribute for agent bit 3 (payment subagent); a file without it leaves the bit clear.
inline constexpr QStringView PaymentSubagentAttr = u"Признак платежного субагента";

// The lines of the file's bytes. Raises, naming the line, when the file holds a NUL character
// or a byte sequence that is not valid in its encoding (the one byte Windows-1251 leaves
// undefined included), rather than lose the characters.
QStringList DecodeParamFile(const QByteArray &AData);

// The text after "name:" of the first line that begins with the name (letter case ignored),
// less one leading blank. Raises "Не найден атрибут файла: <name>" when no line has it.
QString GetFileAttr(const QStringList &ALines, const QString &AName);
// True exactly when the trimmed value is "1".
bool GetFileAttrBool(const QStringList &ALines, const QString &AName);
// The trimmed value as a 32-bit integer; raises when missing or not a number.
int GetFileAttrInt(const QStringList &ALines, const QString &AName);
// As GetFileAttrInt, but ADefault instead of any failure.
int GetFileAttrIntDef(const QStringList &ALines, const QString &AName, int ADefault);
// The byte with only bit ACode set, for a code from 0 to 5; raises for any other.
uint8_t TaxSystemFromCode(int ACode);

// Fills AParams from the lines, in the order of the attribute list; the first failure stops
// it and leaves the fields filled so far with their new values.
void ReadRegParams(TRegParams &AParams, const QStringList &ALines);
// Loads the file (a regular file of at most MaxTextFileSize bytes) and reads it with
// ReadRegParams.
void ReadRegParamsFile(TRegParams &AParams, const QString &AFileName);
