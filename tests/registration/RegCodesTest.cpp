// Taxpayer number check and the code-to-text functions.

#include "registration/RegCodes.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Every other digit in place of the last one (10 digits) or of one of the last two (12).
void ExpectOnlyCheckDigitsPass(const QString &AINN)
{
    ASSERT_TRUE(IsValidINN(AINN)) << AINN.toStdString();
    for (qsizetype Pos = AINN.size() == 10 ? 9 : 10; Pos < AINN.size(); ++Pos)
        for (char16_t Digit = u'0'; Digit <= u'9'; ++Digit) {
            if (AINN[Pos] == Digit)
                continue;
            QString Changed = AINN;
            Changed[Pos] = Digit;
            EXPECT_FALSE(IsValidINN(Changed)) << Changed.toStdString();
        }
}

} // namespace

TEST(INNCheck, PublishedNumbersPassAndOtherCheckDigitsFail)
{
    // Taxpayer numbers of large organisations, published in the state register, and the
    // 12-digit number the tax service's forms use as their example.
    for (const char16_t *INN : {u"7707083893", u"7736207543", u"7736050003", u"7728168971", u"500100732259"})
        ExpectOnlyCheckDigitsPass(QString::fromUtf16(INN));
}

TEST(INNCheck, TwelveDigitsNeedBothCheckDigits)
{
    // 11th digit changed from 5 to 6, 12th digit recomputed for the changed number: only the
    // 12th matches.
    EXPECT_EQ(INNCheckDigit(12, QStringLiteral("500100732266")), 6);
    EXPECT_FALSE(IsValidINN(QStringLiteral("500100732266")));
}

TEST(INNCheck, RemainderTenGivesZero)
{
    // 1·2 + 1·8 = 10: remainder 10 modulo 11, check digit 0.
    EXPECT_EQ(INNCheckDigit(10, QStringLiteral("1000000010")), 0);
    EXPECT_TRUE(IsValidINN(QStringLiteral("1000000010")));
    EXPECT_FALSE(IsValidINN(QStringLiteral("1000000011")));
}

TEST(INNCheck, OtherLengthsAreRefused)
{
    for (const char16_t *INN : {u"", u"7", u"770708389", u"77070838930", u"7707083893000", u"50010073225912"})
        EXPECT_FALSE(IsValidINN(QString::fromUtf16(INN))) << QString::fromUtf16(INN).toStdString();
}

TEST(INNCheck, NonDigitRaisesConversionError)
{
    for (const char16_t *INN : {u"77070a3893", u"770708389x", u"50010073225 ", u"７707083893"}) {
        try {
            IsValidINN(QString::fromUtf16(INN));
            ADD_FAILURE() << "no error for " << QString::fromUtf16(INN).toStdString();
        } catch (const Exception &E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("не является целым числом"))) << E.Message().toStdString();
        }
    }
}

// An organisation's number and a person's, each of its own length; nothing raises, whatever the text.
TEST(INNCheck, OrganisationAndPersonNumbers)
{
    const struct
    {
        const char16_t *INN;
        bool Organisation, Person;
    } Cases[] = {
        {u"7704211201", true, false},   {u"7704211202", false, false},
        {u"500100732259", false, true}, {u"500100732258", false, false},
        {u"0000000000", true, false},   {u"", false, false},
        {u"77042112O1", false, false},  {u" 7704211201", false, false},
        {u"7704211201 ", false, false}, {u"５００１００７３２２５９", false, false}, // full-width digits
    };
    for (const auto &C : Cases) {
        const QString INN = QString::fromUtf16(C.INN);
        EXPECT_EQ(IsValidOrganisationINN(INN), C.Organisation) << INN.toStdString();
        EXPECT_EQ(IsValidPersonINN(INN), C.Person) << INN.toStdString();
        if (C.Organisation)
            EXPECT_NO_THROW(CheckOrganisationINN(QStringLiteral("ИНН ОФД"), INN));
        else
            EXPECT_THROW(CheckOrganisationINN(QStringLiteral("ИНН ОФД"), INN), Exception) << INN.toStdString();
        if (C.Person)
            EXPECT_NO_THROW(CheckPersonINN(QStringLiteral("Кассир (ИНН)"), INN));
        else
            EXPECT_THROW(CheckPersonINN(QStringLiteral("Кассир (ИНН)"), INN), Exception) << INN.toStdString();
    }
}

TEST(CodeNames, KnownCodesAndUnknownLeaveText)
{
    struct TCase
    {
        void (*Fn)(int, QString &);
        int Code;
        const char16_t *Expected;
    };
    const TCase Cases[] = {
        {ReasonCodeName, 1, u"Замена ФН"},
        {ReasonCodeName, 2, u"Замена ОФД"},
        {ReasonCodeName, 3, u"Изменение реквизитов"},
        {ReasonCodeName, 4, u"Изменение настроек ККТ"},
        {ReasonCodeName, 0, u"прежний"},
        {ReasonCodeName, 255, u"прежний"},
        {ReasonCodeName, -1, u"прежний"},
        {FFDName, 0, u"ФФД 1.0 beta"},
        {FFDName, 1, u"ФФД 1.0 new"},
        {FFDName, 2, u"ФФД 1.05"},
        {FFDName, 3, u"ФФД 1.1"},
        {FFDName, 4, u"ФФД 1.2"},
        {FFDName, 5, u"прежний"},
        {FFDName, 255, u"прежний"},
    };
    for (const TCase &Case : Cases) {
        QString Text = QStringLiteral("прежний");
        Case.Fn(Case.Code, Text);
        EXPECT_EQ(Text, QString::fromUtf16(Case.Expected)) << Case.Code;
    }
}

TEST(RNMCheck, CheckValueIsTheCcittCrcOfOrderINNAndSerial)
{
    // CRC-16/CCITT-FALSE of "123456789" is 0x29B1 = 10673: the text made of order number 0,
    // ИНН 123456789 and serial number 0 differs, so compare with a value computed by hand.
    // "0000000001" + "007707083893" + "00000000000123456789" gives 29375.
    EXPECT_EQ(RNMCheckValue(QStringLiteral("1"), QStringLiteral("7707083893"), QStringLiteral("0123456789")),
              QStringLiteral("029375"));
    EXPECT_EQ(RNMCheckValue(QStringLiteral("0000000001"), QStringLiteral("007707083893"),
                            QStringLiteral("00000000000123456789")),
              QStringLiteral("029375"));
    struct TCase
    {
        const char *RNM, *INN, *Serial;
        bool Valid;
    };
    const TCase Cases[] = {
        {"0000000001029375", "7707083893", "0123456789", true},
        {"0000000001029375", "7707083893", "00123456789", true}, // zeros on the left do not count
        {"0000000001029376", "7707083893", "0123456789", false},
        {"0000000002029375", "7707083893", "0123456789", false}, // another order number
        {"0000000001029375", "7736207543", "0123456789", false},
        {"0000000001029375", "7707083893", "0123456788", false},
        {"000000001029375", "7707083893", "0123456789", false}, // 15 digits
        {"00000000010293750", "7707083893", "0123456789", false},
        {"000000000102937a", "7707083893", "0123456789", false},
        {"", "7707083893", "0123456789", false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(IsValidRNM(QString::fromUtf8(C.RNM), QString::fromUtf8(C.INN), QString::fromUtf8(C.Serial)), C.Valid)
            << C.RNM << " " << C.INN << " " << C.Serial;
}

TEST(StorableText, Windows1251WithoutControlsAndSeparators)
{
    struct TCase
    {
        QString Text;
        qsizetype Index;
    };
    const TCase Cases[] = {
        {QStringLiteral("ООО «Ромашка» №1 € ёЁ"), -1},
        {QString(), -1},
        {QStringLiteral("Café"), 3},
        {QStringLiteral("a\tb"), 1},
        {QStringLiteral("ab\r"), 2},
        {QStringLiteral("a\u007Fb"), 1},
        {QStringLiteral("a\u0098"), 1}, // a C1 control, also the byte 0x98 Windows-1251 leaves empty
        {QStringLiteral("x\u2029"), 1},
        {QStringLiteral("😀"), 0},
        {QStringLiteral("Ǆ"), 0},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(UnstorableCharIndex(C.Text), C.Index) << C.Text.toStdString();
    try {
        CheckStorableText(QStringLiteral("Пароль WiFi"), QStringLiteral("secrét"), true);
        ADD_FAILURE();
    } catch (const Exception &E) {
        // A password is not shown, not even one character of it.
        EXPECT_EQ(E.Message(), QStringLiteral("Поле \"Пароль WiFi\" содержит недопустимый символ (знак 5): ККТ и "
                                              "файлы отчетов не могут его сохранить"));
    }
}
