// Reading the registration parameters from the exchange mode's parameter file.
#include "FixtureDir.h"

#include "base/Exceptions.h"
#include "files/ParamFileReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The attributes of the fixtures, as lines.
const QStringList BaseLines{
    QStringLiteral("наименование пользователя: ООО \"Ёлка и Ромашка\""),
    QStringLiteral("Адрес сайта ФНС: www.nalog.gov.ru"),
    QStringLiteral("Адрес: г. Москва, ул. Ленина, д. 1"),
    QStringLiteral("ИНН пользователя: 7707083893"),
    QStringLiteral("рег. номер ККТ: 0000000001010091"),
    QStringLiteral("Кассир (ИНН): 500100732259"),
    QStringLiteral("Кассир (Должность): Старший кассир"),
    QStringLiteral("Кассир (ФИО): Иванова Мария Петровна"),
    QStringLiteral("системы налогообложения: 2"),
    QStringLiteral("Признак банковского агента: 0"),
    QStringLiteral("Признак банковского субагента: 1"),
    QStringLiteral("признак платежного агента: 1"),
    QStringLiteral("автономный режим: 0"),
    QStringLiteral("признак АС БСО: 1"),
    QStringLiteral("признак шифрования: 1"),
    QStringLiteral("автоматический режим: 1"),
    QStringLiteral("признак услуги: 0"),
    QStringLiteral("признак расчетов в интернете: 0"),
    QStringLiteral("Номер автомата: 77"),
    QStringLiteral("место расчетов: Торговый зал №2"),
    QStringLiteral("наименование ОФД: ОФД-Тест"),
    QStringLiteral("ИНН ОФД: 7736207543"),
    QStringLiteral("Сервер ОФД: ofd.example.ru"),
    QStringLiteral("Порт: 7777"),
    QStringLiteral("Версия ФФД: 2"),
    QStringLiteral("Электронный адрес отправителя: kassa@example.ru"),
    QStringLiteral("Код причины перерегистрации: 3"),
};

// What the fixtures hold, in the fields the reader fills.
void ExpectFixtureRecord(const TRegParams &P)
{
    EXPECT_EQ(P.User, QStringLiteral("ООО \"Ёлка и Ромашка\""));
    EXPECT_EQ(P.Address, QStringLiteral("г. Москва, ул. Ленина, д. 1"));
    EXPECT_EQ(P.INN, QStringLiteral("7707083893"));
    EXPECT_EQ(P.RNM, QStringLiteral("0000000001010091"));
    EXPECT_EQ(P.CashierINN, QStringLiteral("500100732259"));
    EXPECT_EQ(P.Cashier, QStringLiteral("Старший кассир Иванова Мария Петровна"));
    EXPECT_EQ(P.TaxSystem, 0b100);
    EXPECT_EQ(P.Agent, 0b0110);
    EXPECT_EQ(P.WorkMode, 0b10101);
    EXPECT_EQ(P.AutomatNumber, QStringLiteral("77"));
    EXPECT_EQ(P.PayPlace, QStringLiteral("Торговый зал №2"));
    EXPECT_EQ(P.OFDName, QStringLiteral("ОФД-Тест"));
    EXPECT_EQ(P.OFDINN, QStringLiteral("7736207543"));
    EXPECT_EQ(P.OFDServer, QStringLiteral("ofd.example.ru"));
    EXPECT_EQ(P.OFDPort, 7777);
    EXPECT_EQ(P.FFD, 2);
    EXPECT_EQ(P.SenderEmail, QStringLiteral("kassa@example.ru"));
    EXPECT_EQ(P.TaxOfficeURL, QStringLiteral("www.nalog.gov.ru"));
    EXPECT_EQ(P.ReasonCode, 3);
}

// BaseLines with the line of AName replaced by ALine (removed when ALine is empty), or
// ALine added at the top when no line has that name.
QStringList WithLine(const QString &AName, const std::optional<QString> &ALine)
{
    QStringList Lines = BaseLines;
    for (qsizetype I = 0; I < Lines.size(); ++I)
        if (Lines[I].startsWith(AName + u':')) {
            if (ALine)
                Lines[I] = *ALine;
            else
                Lines.removeAt(I);
            return Lines;
        }
    if (ALine)
        Lines.prepend(*ALine);
    return Lines;
}

QString ReadError(const QStringList &ALines, TRegParams &AParams)
{
    try {
        ReadRegParams(AParams, ALines);
    } catch (const Exception &E) {
        return E.Message();
    }
    return QString();
}

} // namespace

TEST(ParamFileReader, SameRecordFromEveryEncodingAndLineEnd)
{
    for (const char *Name : {"params_1251_crlf.txt", "params_utf8_bom_lf.txt", "params_utf16le_bom_crlf.txt",
                             "params_utf16be_bom_cr.txt"}) {
        SCOPED_TRACE(Name);
        TRegParams P;
        ReadRegParamsFile(P, FixturePath(QString::fromLatin1(Name)));
        ExpectFixtureRecord(P);
    }
}

TEST(ParamFileReader, EdgeCases)
{
    struct TCase
    {
        const char *What;
        QStringList Lines;
        std::function<void(const TRegParams &)> Check; // when the read succeeds
        QString Error = QString();                     // when it fails
    };
    const auto Field = [](auto Member, auto Expected) {
        return [=](const TRegParams &P) { EXPECT_EQ(P.*Member, Expected); };
    };
    const TCase Cases[] = {
        {"name in capitals, no blank after the colon",
         WithLine(QStringLiteral("Сервер ОФД"), QStringLiteral("СЕРВЕР офд:host")),
         Field(&TRegParams::OFDServer, QStringLiteral("host"))},
        {"two blanks keep one", WithLine(QStringLiteral("Номер автомата"), QStringLiteral("Номер автомата:  12 ")),
         Field(&TRegParams::AutomatNumber, QStringLiteral(" 12 "))},
        {"value with a colon", WithLine(QStringLiteral("Сервер ОФД"), QStringLiteral("Сервер ОФД: host:7777")),
         Field(&TRegParams::OFDServer, QStringLiteral("host:7777"))},
        {"leading blank before the name",
         WithLine(QStringLiteral("Сервер ОФД"), QStringLiteral(" Сервер ОФД: host")),
         {},
         QStringLiteral("Не найден атрибут файла: Сервер ОФД")},
        {"first of two lines counts",
         WithLine(QStringLiteral("Сервер ОФД"), QStringLiteral("Сервер ОФД: first"))
             << QStringLiteral("Сервер ОФД: second"),
         Field(&TRegParams::OFDServer, QStringLiteral("first"))},
        {"Адрес is not taken from Адрес сайта ФНС",
         WithLine(QStringLiteral("Адрес"), std::nullopt),
         {},
         QStringLiteral("Не найден атрибут файла: Адрес")},
        {"integer with blanks and a tab", WithLine(QStringLiteral("Порт"), QStringLiteral("Порт:  \t 21 \t")),
         Field(&TRegParams::OFDPort, 21)},
        {"integer with a sign", WithLine(QStringLiteral("Порт"), QStringLiteral("Порт: -2147483648")),
         Field(&TRegParams::OFDPort, INT32_MIN)},
        {"integer too large",
         WithLine(QStringLiteral("Порт"), QStringLiteral("Порт: 2147483648")),
         {},
         QStringLiteral("Некорректное значение атрибута файла\"Порт\": 2147483648")},
        {"integer empty",
         WithLine(QStringLiteral("Порт"), QStringLiteral("Порт:   ")),
         {},
         QStringLiteral("Некорректное значение атрибута файла\"Порт\": ")},
        {"integer not a number",
         WithLine(QStringLiteral("Версия ФФД"), QStringLiteral("Версия ФФД: 1.05")),
         {},
         QStringLiteral("Некорректное значение атрибута файла\"Версия ФФД\": 1.05")},
        {"flag 1 with a blank", WithLine(QStringLiteral("автономный режим"), QStringLiteral("автономный режим: 1 ")),
         Field(&TRegParams::WorkMode, uint8_t(0b10111))},
        {"flag 01", WithLine(QStringLiteral("признак АС БСО"), QStringLiteral("признак АС БСО: 01")),
         Field(&TRegParams::WorkMode, uint8_t(0b00101))},
        {"flag Да", WithLine(QStringLiteral("признак АС БСО"), QStringLiteral("признак АС БСО: Да")),
         Field(&TRegParams::WorkMode, uint8_t(0b00101))},
        {"flag true", WithLine(QStringLiteral("признак АС БСО"), QStringLiteral("признак АС БСО: true")),
         Field(&TRegParams::WorkMode, uint8_t(0b00101))},
        {"tax system 1",
         WithLine(QStringLiteral("системы налогообложения"), QStringLiteral("системы налогообложения: 1")),
         Field(&TRegParams::TaxSystem, uint8_t(2))},
        {"tax system 6",
         WithLine(QStringLiteral("системы налогообложения"), QStringLiteral("системы налогообложения: 6")),
         {},
         QStringLiteral("Некорректная система налогообложения: 6")},
        {"tax system -1",
         WithLine(QStringLiteral("системы налогообложения"), QStringLiteral("системы налогообложения: -1")),
         {},
         QStringLiteral("Некорректная система налогообложения: -1")},
        {"no reason code", WithLine(QStringLiteral("Код причины перерегистрации"), std::nullopt),
         Field(&TRegParams::ReasonCode, -1)},
        {"reason code not a number",
         WithLine(QStringLiteral("Код причины перерегистрации"), QStringLiteral("Код причины перерегистрации: нет")),
         Field(&TRegParams::ReasonCode, -1)},
        {"empty position", WithLine(QStringLiteral("Кассир (Должность)"), QStringLiteral("Кассир (Должность):")),
         Field(&TRegParams::Cashier, QStringLiteral("Иванова Мария Петровна"))},
        {"bank subagent alone sets bit 1 only",
         WithLine(QStringLiteral("признак платежного агента"), QStringLiteral("признак платежного агента: 0")),
         Field(&TRegParams::Agent, uint8_t(0b0010))},
        {"payment subagent has its own attribute",
         WithLine(QStringLiteral("Признак платежного субагента"), QStringLiteral("ПРИЗНАК ПЛАТЕЖНОГО СУБАГЕНТА: 1")),
         Field(&TRegParams::Agent, uint8_t(0b1110))},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRegParams P;
        const QString Error = ReadError(Case.Lines, P);
        EXPECT_EQ(Error, Case.Error);
        if (Case.Check && Error.isEmpty())
            Case.Check(P);
    }
}

TEST(ParamFileReader, AttributesOfTheLaterFormats)
{
    const QString Reasons = QStringLiteral("коды причин изменения сведений о ККТ");
    const auto In12 = [](QStringList ALines) {
        return WithLine(QStringLiteral("Версия ФФД"), QStringLiteral("Версия ФФД: 4")) + ALines;
    };
    struct TCase
    {
        const char *What;
        QStringList Lines;
        uint32_t Conditions;
        uint32_t ChangeReasons;
        bool Printer;
        QString Error = QString();
    };
    const TCase Cases[] = {
        {"none given", In12({}), 0, 0, false},
        {"conditions and reasons",
         In12({QStringLiteral("признак торговли маркированными товарами: 1"),
               QStringLiteral("ПРИЗНАК ПРОВЕДЕНИЯ ЛОТЕРЕИ: 1"), QStringLiteral("признак проведения азартных игр: 0"),
               QStringLiteral("признак установки принтера в автомате: 1"),
               QStringLiteral("коды причин изменения сведений о ККТ: 21, 1 31")}),
         (1u << 1) | (1u << 8) | (1u << 11), (1u << 1) | (1u << 21) | (1u << 31), true},
        {"the conditions the order added later",
         In12({QStringLiteral("признак применения в торговом автомате: 1"),
               QStringLiteral("признак оказания услуг общественного питания: 1"),
               QStringLiteral("признак оптовой торговли с организациями и ИП: 1")}),
         (1u << 14) | (1u << 15) | (1u << 16), 0, false},
        {"a later condition set for ФФД 1.05",
         BaseLines + QStringList{QStringLiteral("признак оптовой торговли с организациями и ИП: 1")}, 0, 0, false,
         QStringLiteral("Атрибут файла \"признак оптовой торговли с организациями и ИП\" допустим только для ФФД 1.2")},
        {"an empty list of reasons", In12({QStringLiteral("коды причин изменения сведений о ККТ:  ")}), 0, 0, false},
        {"a reason the order does not define", In12({QStringLiteral("коды причин изменения сведений о ККТ: 1, 25")}), 0,
         0, false, QStringLiteral("Некорректное значение атрибута файла\"") + Reasons + QStringLiteral("\": 1, 25")},
        {"a reason that is no number", In12({QStringLiteral("коды причин изменения сведений о ККТ: замена ФН")}), 0, 0,
         false, QStringLiteral("Некорректное значение атрибута файла\"") + Reasons + QStringLiteral("\": замена ФН")},
        {"ФФД 1.1 takes reasons",
         WithLine(QStringLiteral("Версия ФФД"), QStringLiteral("Версия ФФД: 3"))
             << QStringLiteral("коды причин изменения сведений о ККТ: 2"),
         0, 1u << 2, false},
        {"a condition set for ФФД 1.1",
         WithLine(QStringLiteral("Версия ФФД"), QStringLiteral("Версия ФФД: 3"))
             << QStringLiteral("признак ломбардной деятельности: 1"),
         0, 0, false, QStringLiteral("Атрибут файла \"признак ломбардной деятельности\" допустим только для ФФД 1.2")},
        {"a reason set for ФФД 1.05",
         BaseLines + QStringList{QStringLiteral("коды причин изменения сведений о ККТ: 2")}, 0, 0, false,
         QStringLiteral("Атрибут файла \"") + Reasons + QStringLiteral("\" допустим только для ФФД 1.1 и 1.2")},
        {"cleared ones are no matter for ФФД 1.05",
         BaseLines
             + QStringList{QStringLiteral("признак страховой деятельности: 0"),
                           QStringLiteral("коды причин изменения сведений о ККТ:")},
         0, 0, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRegParams P;
        EXPECT_EQ(ReadError(Case.Lines, P), Case.Error);
        if (!Case.Error.isEmpty())
            continue;
        EXPECT_EQ(P.UsageConditions, Case.Conditions);
        EXPECT_EQ(P.ChangeReasons, Case.ChangeReasons);
        EXPECT_EQ(P.PrinterInAutomat, Case.Printer);
    }
}

TEST(ParamFileReader, MissingPortLeavesEarlierFieldsFilled)
{
    TRegParams P;
    P.OFDPort = 1;
    P.FFD = 255;
    P.SenderEmail = QStringLiteral("прежний");
    P.ReasonCode = 255;
    P.KKTSerial = QStringLiteral("0012345678");
    EXPECT_EQ(ReadError(WithLine(QStringLiteral("Порт"), std::nullopt), P),
              QStringLiteral("Не найден атрибут файла: Порт"));
    EXPECT_EQ(P.User, QStringLiteral("ООО \"Ёлка и Ромашка\""));
    EXPECT_EQ(P.TaxSystem, 0b100);
    EXPECT_EQ(P.WorkMode, 0b10101);
    EXPECT_EQ(P.OFDServer, QStringLiteral("ofd.example.ru"));
    EXPECT_EQ(P.OFDPort, 1);
    EXPECT_EQ(P.FFD, 255);
    EXPECT_EQ(P.SenderEmail, QStringLiteral("прежний"));
    EXPECT_EQ(P.ReasonCode, 255);
    EXPECT_EQ(P.KKTSerial, QStringLiteral("0012345678"));
}

TEST(ParamFileReader, DecodingLineEndsAndNul)
{
    struct TCase
    {
        const char *What;
        QByteArray Bytes;
        QStringList Lines;
        QString Error = QString();
    };
    const TCase Cases[] = {
        {"mixed line ends",
         QByteArray("a\r\nb\nc\rd\r\re"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QString(),
          QStringLiteral("e")}},
        // A NUL is in no text: the file is refused, naming the line, not read up to it.
        {"NUL in Windows-1251",
         QByteArray("a\nb\0c\nd", 7),
         {},
         QStringLiteral("Файл параметров не читается: нулевой байт в строке 2 (это не текстовый файл или он в "
                        "другой кодировке)")},
        {"UTF-16 LE without a mark",
         QByteArray("\x1f\x04:\0 \0\x31\0", 8),
         {},
         QStringLiteral("Файл параметров не читается: нулевой байт в строке 1 (это не текстовый файл или он в "
                        "другой кодировке)")},
        {"the byte Windows-1251 leaves undefined",
         QByteArray("a\r\nb\r\n\x98"),
         {},
         QStringLiteral("Файл параметров не читается в кодировке Windows-1251: недопустимые байты в строке 3")},
        {"Windows-1251 without a mark", QByteArray("\xcf\xee\xf0\xf2: \xb9\x31"), {QStringLiteral("Порт: №1")}},
        {"NUL in UTF-16 BE",
         QByteArray("\xfe\xff\x00\x61\x00\x0a\x00\x00\x00\x62", 10),
         {},
         QStringLiteral("Файл параметров не читается: нулевой байт в строке 2 (это не текстовый файл или он в "
                        "другой кодировке)")},
        {"broken UTF-8",
         QByteArray("\xef\xbb\xbf"
                    "a\nb\xd0\n"),
         {},
         QStringLiteral("Файл параметров не читается в кодировке UTF-8: недопустимые байты в строке 2")},
        {"unpaired surrogate in UTF-16 LE",
         QByteArray("\xff\xfe"
                    "a\0\n\0\n\0\x00\xd8",
                    10),
         {},
         QStringLiteral("Файл параметров не читается в кодировке UTF-16 LE: недопустимые байты в строке 3")},
        {"odd byte at the end of UTF-16 BE",
         QByteArray("\xfe\xff\x00\x61\x00", 5),
         {},
         QStringLiteral("Файл параметров не читается в кодировке UTF-16 BE: недопустимые байты в строке 1")},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        try {
            EXPECT_EQ(DecodeParamFile(Case.Bytes), Case.Lines);
            EXPECT_TRUE(Case.Error.isEmpty());
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), Case.Error);
        }
    }
}

TEST(ParamFileReader, MissingFileIsReported)
{
    QTemporaryDir Dir;
    TRegParams P;
    const QString Name = Dir.filePath(QStringLiteral("нет.txt"));
    try {
        ReadRegParamsFile(P, Name);
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(),
                  QStringLiteral("Не удалось открыть файл \"") + Name + QStringLiteral("\": файл не найден"))
            << E.Message().toStdString();
    }
}
