#pragma once
// The parameter file of the exchange mode: one attribute a line, "name: value". A byte
// order mark selects UTF-8, UTF-16 LE or BE; a file without one is read as Windows-1251.
// Lines end in CR LF, LF or CR.

#include "registration/RegParams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The names of the file's attributes (the optional ones of the later formats are in
// registration/RegCodes.h, beside the bits they stand for).
namespace ParamFileAttr {
inline constexpr QStringView User = u"наименование пользователя";
inline constexpr QStringView Address = u"Адрес";
inline constexpr QStringView INN = u"ИНН пользователя";
inline constexpr QStringView RNM = u"рег. номер ККТ";
inline constexpr QStringView CashierINN = u"Кассир (ИНН)";
inline constexpr QStringView CashierPost = u"Кассир (Должность)";
inline constexpr QStringView CashierName = u"Кассир (ФИО)";
inline constexpr QStringView TaxSystem = u"системы налогообложения";
inline constexpr QStringView BankPayAgent = u"Признак банковского агента";
inline constexpr QStringView BankPaySubagent = u"Признак банковского субагента";
inline constexpr QStringView PayAgent = u"признак платежного агента";
// Optional: agent bit 3 (payment subagent); a file without it leaves the bit clear.
inline constexpr QStringView PaySubagent = u"Признак платежного субагента";
inline constexpr QStringView Autonomous = u"автономный режим";
inline constexpr QStringView BSO = u"признак АС БСО";
inline constexpr QStringView Encryption = u"признак шифрования";
inline constexpr QStringView Automatic = u"автоматический режим";
inline constexpr QStringView Services = u"признак услуги";
inline constexpr QStringView Internet = u"признак расчетов в интернете";
inline constexpr QStringView AutomatNumber = u"Номер автомата";
inline constexpr QStringView PayPlace = u"место расчетов";
inline constexpr QStringView OFDName = u"наименование ОФД";
inline constexpr QStringView OFDINN = u"ИНН ОФД";
inline constexpr QStringView OFDServer = u"Сервер ОФД";
inline constexpr QStringView OFDPort = u"Порт";
inline constexpr QStringView FFD = u"Версия ФФД";
inline constexpr QStringView SenderEmail = u"Электронный адрес отправителя";
inline constexpr QStringView TaxOfficeURL = u"Адрес сайта ФНС";
// Optional: a re-registration without it takes the code -1 (none given).
inline constexpr QStringView ReasonCode = u"Код причины перерегистрации";
} // namespace ParamFileAttr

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
