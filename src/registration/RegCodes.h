#pragma once
// Meanings of the bit sets and codes of TRegParams: captions of the page controls, lines of
// the registration report and of the report file, words of the parameter file; the
// code-to-text functions and the taxpayer number check.

#include "device/DeviceFields.h"
#include "registration/RegParams.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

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
    {2, u"Автоматический режим", u" [Автоматический режим]", u"автоматический режим", u"автоматический режим: "},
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
    // Listed only for a register that reports them (FFDVersionsModelParam).
    {3, u"ФФД 1.1", u"3.  ФФД 1.1"},
    {4, u"ФФД 1.2", u"4.  ФФД 1.2"},
};

// The ФФД code that makes the place of settlement and the sender e-mail compulsory.
inline constexpr int FFD105 = 2;
inline constexpr int FFD11 = 3;
inline constexpr int FFD12 = 4;
// Codes every register is offered; the later ones only when it reports them.
inline constexpr int FFDAlwaysListed = 3;

// A re-registration in ФФД 1.1 and 1.2 gives its reasons as the set of tag 1205 instead of
// one reason code.
inline bool FFDHasChangeReasons(int AFFD)
{
    return AFFD == FFD11 || AFFD == FFD12;
}
// Only ФФД 1.2 has the conditions of use of tag 1290.
inline bool FFDHasUsageConditions(int AFFD)
{
    return AFFD == FFD12;
}

// Conditions of use of the register (ФФД 1.2, tag 1290) that the work-mode page offers; the
// register adds the bits its work mode gives (forms of strict accountability, the Internet,
// services) itself. The bits and their meanings are those of the table of tag 1290 in the
// formats of fiscal documents approved by the order of the ФНС of 14.09.2020 No. ЕД-7-20/662@;
// bits 14 to 16 (automatic vending machine, catering, wholesale trade with organisations and
// individual entrepreneurs) were added to that table by a later amendment of the order.
struct TUsageConditionInfo
{
    int Bit;
    QStringView Caption;    // check box of the work-mode page
    QStringView ReportLine; // registration report
    QStringView FileWord;   // attribute of the parameter file and label of the report file
    // The registration report file keeps a line for the condition (the later ones have none:
    // the other system reads that file in its fixed layout).
    bool InReportFile = true;
};

// The bit of the printer installed in an automat; TRegParams::PrinterInAutomat follows it.
inline constexpr int UsagePrinterInAutomatBit = 1;

inline constexpr TUsageConditionInfo UsageConditionBits[] = {
    {1, u"Принтер в автомате", u" [Принтер в автомате]", u"признак установки принтера в автомате"},
    {6, u"Подакцизные товары", u" [Подакцизные товары]", u"признак торговли подакцизными товарами"},
    {8, u"Маркированные товары", u" [Маркированные товары]", u"признак торговли маркированными товарами"},
    {10, u"Азартные игры", u" [Азартные игры]", u"признак проведения азартных игр"},
    {11, u"Лотереи", u" [Лотереи]", u"признак проведения лотереи"},
    {12, u"Ломбард", u" [Ломбард]", u"признак ломбардной деятельности"},
    {13, u"Страхование", u" [Страхование]", u"признак страховой деятельности"},
    {14, u"Торговый автомат", u" [Торговый автомат]", u"признак применения в торговом автомате", false},
    {15, u"Общественное питание", u" [Общественное питание]", u"признак оказания услуг общественного питания", false},
    {16, u"Оптовая торговля", u" [Оптовая торговля]", u"признак оптовой торговли с организациями и ИП", false},
};

// Reasons of a change of the registration data (ФФД 1.1 and 1.2, tag 1205), by bit, with the
// texts of the order that approves the formats.
struct TChangeReasonInfo
{
    int Bit;
    QStringView Text;
};

// Attribute of the parameter file and label of the report file: the bit numbers, "0, 21".
inline constexpr QStringView ChangeReasonsFileWord = u"коды причин изменения сведений о ККТ";

inline constexpr int ChangeReasonNewFNBit = 0;
inline constexpr int ChangeReasonFFDBit = 21;

inline constexpr TChangeReasonInfo ChangeReasonBits[] = {
    {0, u"Замена ФН"},
    {1, u"Замена ОФД"},
    {2, u"Изменение наименования пользователя ККТ"},
    {3, u"Изменение адреса и (или) места установки (применения) ККТ"},
    {4, u"Перевод ККТ из автономного режима в режим передачи данных"},
    {5, u"Перевод ККТ из режима передачи данных в автономный режим"},
    {6, u"Изменение версии модели ККТ"},
    {7, u"Изменение перечня систем налогообложения, применяемых при осуществлении расчетов"},
    {8, u"Изменение номера автоматического устройства для расчетов, в составе которого применяется ККТ"},
    {9, u"Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов кассиром)"},
    {10, u"Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в автоматический режим"},
    {11, u"Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать БСО"},
    {12, u"Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать БСО"},
    {13, u"Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО) в "
         u"режим, позволяющий печатать кассовый чек и БСО"},
    {14, u"Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети "
         u"Интернет (позволяющего не печатать кассовый чек и БСО)"},
    {15, u"Перевод ККТ из режима, позволяющего оказывать услуги платежного агента (субагента) или "
         u"банковского платежного агента, в режим, не позволяющий оказывать услуги платежного агента "
         u"(субагента) или банковского платежного агента"},
    {16, u"Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента (субагента) или "
         u"банковского платежного агента, в режим, позволяющий оказывать услуги платежного агента "
         u"(субагента) или банковского платежного агента"},
    {17, u"Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных средств в "
         u"виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, не позволяющий "
         u"применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении "
         u"деятельности по проведению азартных игр"},
    {18, u"Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и выплате денежных средств "
         u"в виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, позволяющий "
         u"применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении "
         u"деятельности по проведению азартных игр"},
    {19, u"Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств при реализации "
         u"лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
         u"средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, не "
         u"позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, "
         u"электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
         u"выигрыша при осуществлении деятельности по проведению лотерей"},
    {20, u"Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных средств при реализации "
         u"лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных "
         u"средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, "
         u"позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, "
         u"электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
         u"выигрыша при осуществлении деятельности по проведению лотерей"},
    {21, u"Изменение версии ФФД"},
    {31, u"Иные причины"},
};

// The bits of a 32-bit set that a table defines.
template <class TInfo, size_t N> constexpr uint32_t DefinedBits(const TInfo (&ATable)[N])
{
    uint32_t Mask = 0;
    for (const TInfo &Info : ATable)
        Mask |= uint32_t(1) << Info.Bit;
    return Mask;
}

// A set as it is registered: one still not chosen counts as empty.
inline uint32_t ChosenBits(uint32_t ABits)
{
    return ABits == NotChosenBits ? 0 : ABits;
}

// The bit numbers of AValue in ascending order, joined by ", " ("0, 21"); empty for none.
QString BitNumbersText(uint32_t AValue);

// Why a re-registration with these reasons cannot be made, or an empty text when it can (or
// when its ФФД has no reason set).
QString ChangeReasonsProblem(const TRegParams &AParams);

// Store the text of a known code into AText; an unknown code leaves AText as it was.
void ReasonCodeName(int ACode, QString &AText);
void FFDName(int ACode, QString &AText);

// The check digit that position ACount (10, 11 or 12) of a taxpayer number must hold,
// computed over positions 1 .. ACount − 1. Raises when one of them is not a decimal digit.
int INNCheckDigit(int ACount, const QString &AINN);

// True for a 10- or 12-character taxpayer number whose check digits match. Raises, like
// INNCheckDigit, when a position it reads is not a decimal digit.
bool IsValidINN(const QString &AINN);
// The taxpayer number of an organisation (10 digits, the check digit right) and of a person
// (12 digits, both check digits right); false for anything else, without raising.
bool IsValidOrganisationINN(const QString &AINN);
bool IsValidPersonINN(const QString &AINN);
// Raise "Поле \"<AFieldName>\" ..." saying what the number must be when AINN is not such a number.
void CheckOrganisationINN(const QString &AFieldName, const QString &AINN);
void CheckPersonINN(const QString &AFieldName, const QString &AINN);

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
// ANamed: an invisible character is named with its position ("разделитель строк U+2028, символ 12").
void CheckStorableText(const QString &AFieldName, const QString &AText, bool ASecret = false, bool ANamed = false);
// The Russian name of an invisible character ("разделитель строк").
QString InvisibleCharName(char32_t ACode);
// Raises "Поле \"<AFieldName>\" длиннее, чем ККТ может сохранить: ..." naming the field's length,
// when AText has more characters than the register's field AField keeps (one a character in
// its code page).
void CheckFieldLength(const QString &AFieldName, const QString &AText, const TStrField &AField);
