#pragma once
// Meanings of the bit sets and codes of TRegParams: captions of the page controls, lines of
// the registration report and of the report file, words of the parameter file; the
// code-to-text functions and the taxpayer number check.

#include <QString>
#include <QStringView>

struct TTaxSystemInfo
{
    int Bit;
    QStringView Caption;    // check box of the work-mode page
    QStringView ReportLine; // registration report
    int FileCode;           // code in the parameter file
    QStringView FileLine;   // line of the registration report file
};

inline constexpr TTaxSystemInfo TaxSystems[] = {
    {0, u"ОСН", u" [ОСН]", 0, u"  - общая"},
    {1, u"УСН доход", u" [УСН доход]", 1, u"  - Упрощенная доход"},
    {2, u"УСН доход минус расход", u" [УСН доход минус расход]", 2, u"  - Упрощенная доход минус расход"},
    {3, u"ЕНВД", u" [ЕНВД]", 3, u"  - Единый налог на вмененный доход"},
    {4, u"ЕСН", u" [ЕСН]", 4, u"  - Единый сельскохозяйственный налог"},
    {5, u"ПСН", u" [ПСН]", 5, u"  - Патентная система налогообложения"},
};

struct TWorkModeInfo
{
    int Bit;
    QStringView Caption;
    QStringView ReportLine;
    QStringView FileWord;       // attribute of the parameter file
    QStringView FileLinePrefix; // label of the registration report file
};

// The bit that makes the automat number matter.
inline constexpr int WorkModeAutomatBit = 2;

inline constexpr TWorkModeInfo WorkModes[] = {
    {0, u"Шифрование", u" [Шифрование]", u"признак шифрования", u"признак шифрования: "},
    {1, u"Автономный режим", u" [Автономный режим]", u"автономный режим", u"автономный режим: "},
    {2, u"Автоматический режим", u" [Автоматический режим]", u"автоматический режим",
     u"автоматический режим: "},
    {3, u"Применение в сфере услуг", u" [Примен. в сф. услуг]", u"признак услуги", u"признак услуги: "},
    {4, u"Режим БСО", u" [Режим БСО]", u"признак АС БСО", u"признак АС БСО: "},
    {5, u"Применение в Интернет", u" Примен. в Интернет", u"признак расчетов в интернете",
     u"признак расчетов в интернете: "},
};

// Label of the pair that follows the automatic-mode line in the report (no colon).
inline constexpr QStringView AutomatNumberReportLabel = u" Номер автомата";

struct TAgentInfo
{
    int Bit;
    QStringView Caption;
    QStringView ReportLine;
};

inline constexpr TAgentInfo Agents[] = {
    {0, u"Банк. плат. агент", u" [Банк. плат. агент]"},
    {1, u"Банк. плат. субагент", u" [Банк. плат. субагент]"},
    {2, u"Плат. агент", u" [Плат. агент]"},
    {3, u"Плат. субагент", u" [Плат. субагент]"},
    {4, u"Поверенный", u" [Поверенный]"},
    {5, u"Комиссионер", u" [Комиссионер]"},
    {6, u"Агент", u" [Агент]"},
};

// Report line of an agent byte of 0.
inline constexpr QStringView NoAgentReportLine = u" Нет";

struct TCodeInfo
{
    int Code;
    QStringView Name;     // text of ReasonCodeName / FFDName
    QStringView ListItem; // item of the page's list (index = code for ФФД, code − 1 for reasons)
};

inline constexpr TCodeInfo ReasonCodes[] = {
    {1, u"Замена ФН", u"1. Замена ФН"},
    {2, u"Замена ОФД", u"2. Замена ОФД"},
    {3, u"Изменение реквизитов", u"3. Изменение реквизитов"},
    {4, u"Изменение настроек ККТ", u"4. Изменение настроек ККТ"},
};

inline constexpr TCodeInfo FFDCodes[] = {
    {0, u"ФФД 1.0 beta", u"0.  ФФД 1.0 beta"},
    {1, u"ФФД 1.0 new", u"1.  ФФД 1.0 New "},
    {2, u"ФФД 1.05", u"2.  ФФД 1.05"},
};

// The ФФД code that makes the place of settlement and the sender e-mail compulsory.
inline constexpr int FFD105 = 2;

// Store the text of a known code into AText; an unknown code leaves AText as it was.
void ReasonCodeName(int ACode, QString &AText);
void FFDName(int ACode, QString &AText);

// The check digit that position ACount (10, 11 or 12) of a taxpayer number must hold,
// computed over positions 1 .. ACount − 1. Raises when one of them is not a decimal digit.
int INNCheckDigit(int ACount, const QString &AINN);

// True for a 10- or 12-character taxpayer number whose check digits match. Raises, like
// INNCheckDigit, when a position it reads is not a decimal digit.
bool IsValidINN(const QString &AINN);

// The register's registration number (РНМ): 16 digits, the 10-digit order number followed by a
// 6-digit check value. The check value is the CRC-16/CCITT (polynomial 0x1021, initial value
// 0xFFFF, no reflection, no final XOR) of the order number (10 characters), the user's ИНН
// (12 characters) and the register's factory serial number (20 characters), each padded with
// zeros on the left, written in decimal with zeros on the left to 6 digits.
QString RNMCheckValue(const QString &AOrderNumber, const QString &AINN, const QString &ASerial);
// True for 16 digits whose check value matches AINN and ASerial.
bool IsValidRNM(const QString &ARNM, const QString &AINN, const QString &ASerial);

// Whether Windows-1251, the register's own 8-bit code page, has the character.
bool IsWindows1251Char(char32_t ACode);

// Text that the register (its 8-bit code page, Windows-1251) and the report files can hold: no
// character outside Windows-1251, no control character, no line or paragraph separator.
// The index of the first character that does not fit, or -1.
qsizetype UnstorableCharIndex(const QString &AText);
// Raises "Поле \"<AFieldName>\" содержит недопустимый символ ..." naming the first such character
// (ASecret: its position only, the text is a password).
void CheckStorableText(const QString &AFieldName, const QString &AText, bool ASecret = false);
