// Lines of the registration preview and report.

#include "registration/RegReport.h"

#include "support/ControlCharCases.h"

#include <gtest/gtest.h>

namespace {

TRegParams SampleParams()
{
    TRegParams P;
    P.FirstTime = false;
    P.NewFN = false;
    P.RNM = QStringLiteral("0000000001010091");
    P.KKTSerial = QStringLiteral("0012345678");
    P.FNSerial = QStringLiteral("9999078900001234");
    P.User = QStringLiteral("ООО \"Ромашка\"");
    P.INN = QStringLiteral("7707083893");
    P.Cashier = QStringLiteral("Иванов");
    P.Address = QStringLiteral("Москва");
    P.PayPlace = QStringLiteral("Магазин");
    P.SenderEmail = QStringLiteral("a@b.ru");
    P.TaxOfficeURL = QStringLiteral("www.nalog.ru");
    P.FFD = 2;
    P.ReasonCode = 3;
    P.OFDName = QStringLiteral("ОФД-1");
    P.OFDINN = QStringLiteral("7736207543");
    P.TaxSystem = 0b000101;
    P.WorkMode = 0b100100;
    P.AutomatNumber = QStringLiteral("A-7");
    P.Agent = 0b0010001;
    P.DocNumber = 12;
    P.FiscalSign = QStringLiteral("1234567890");
    P.DateTime = QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9));
    return P;
}

QStringList Report(const TRegParams &AParams, bool AWithDocument, int AWidth = 80)
{
    TSlip Slip(AWidth);
    Slip.SetWidth2(24);
    FillRegistrationReport(Slip, AParams, AWithDocument);
    return Slip.Lines();
}

QString Col(const char16_t *ALabel, const QString &AValue)
{
    return QString::fromUtf16(ALabel).leftJustified(24) + QStringLiteral(": ") + AValue;
}

} // namespace

TEST(RegistrationReport, PreviewOfReregistrationInTwoColumns)
{
    const QStringList Expected{
        Col(u"РНМ ККТ:", QStringLiteral("0000000001010091")),
        Col(u"ЗН ККТ:", QStringLiteral("0012345678")),
        Col(u"ЗН ФН:", QStringLiteral("9999078900001234")),
        Col(u"Пользователь:", QStringLiteral("ООО \"Ромашка\"")),
        Col(u"ИНН пользователя:", QStringLiteral("7707083893")),
        Col(u"Кассир:", QStringLiteral("Иванов")),
        Col(u"Адрес расчета:", QStringLiteral("Москва")),
        Col(u"Место расчета:", QStringLiteral("Магазин")),
        Col(u"E-mail отправит.:", QStringLiteral("a@b.ru")),
        Col(u"Сайт налог. органа:", QStringLiteral("www.nalog.ru")),
        Col(u"Версия ФФД:", QStringLiteral("ФФД 1.05")),
        Col(u"Причина перерегистр.:", QStringLiteral("Изменение реквизитов")),
        Col(u"Имя ОФД:", QStringLiteral("ОФД-1")),
        Col(u"ИНН ОФД:", QStringLiteral("7736207543")),
        QStringLiteral("Системы налогообложения"),
        QStringLiteral(" [ОСН]"),
        QStringLiteral(" [УСН доход минус расход]"),
        QStringLiteral("Режим работы"),
        QStringLiteral(" [Автоматический режим]"),
        Col(u" Номер автомата", QStringLiteral("A-7")),
        QStringLiteral(" Примен. в Интернет"),
        QStringLiteral("Признак агента"),
        QStringLiteral(" [Банк. плат. агент]"),
        QStringLiteral(" [Поверенный]"),
    };
    EXPECT_EQ(Report(SampleParams(), false), Expected);
}

TEST(RegistrationReport, OptionalLines)
{
    TRegParams P = SampleParams();
    P.CashierINN = QStringLiteral("500100732259");
    P.OFDUrl = QStringLiteral("ofd.example");
    P.Agent = 0;
    P.FFD = 255;
    const QStringList Lines = Report(P, false);
    EXPECT_EQ(Lines.indexOf(Col(u"ИНН кассира:", QStringLiteral("500100732259"))),
              Lines.indexOf(Col(u"Кассир:", QStringLiteral("Иванов"))) + 1);
    EXPECT_EQ(Lines.indexOf(Col(u"Сайт ОФД:", QStringLiteral("ofd.example"))),
              Lines.indexOf(Col(u"ИНН ОФД:", QStringLiteral("7736207543"))) + 1);
    EXPECT_TRUE(Lines.contains(Col(u"Версия ФФД:", QString())));
    EXPECT_EQ(Lines.mid(Lines.size() - 2), (QStringList{QStringLiteral("Признак агента"), QStringLiteral(" Нет")}));
}

TEST(RegistrationReport, ReasonOnlyForReregistrationWithSameStorage)
{
    struct TCase
    {
        bool FirstTime;
        bool NewFN;
        bool HasReason;
    };
    for (const TCase Case : {TCase{true, false, false}, TCase{true, true, false}, TCase{false, true, false},
                             TCase{false, false, true}}) {
        TRegParams P = SampleParams();
        P.FirstTime = Case.FirstTime;
        P.NewFN = Case.NewFN;
        const QStringList Lines = Report(P, true);
        const bool HasReason = std::any_of(Lines.begin(), Lines.end(), [](const QString &L) {
            return L.startsWith(QStringLiteral("Причина перерегистр.:"));
        });
        EXPECT_EQ(HasReason, Case.HasReason) << Case.FirstTime << Case.NewFN;
    }
}

TEST(RegistrationReport, DocumentHeadRightAligned)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TSlip Slip(32);
    Slip.SetRightAligned(true);
    FillRegistrationReport(Slip, SampleParams(), true);
    QLocale::setDefault(QLocale::system());
    const QStringList Head = Slip.Lines().mid(0, 5);
    EXPECT_EQ(Head, (QStringList{
                        QStringLiteral("      ОТЧЕТ О РЕГИСТРАЦИИ"),
                        QStringLiteral("Дата, Время: 05.03.2018 14:07:09"),
                        QStringLiteral("Номер ФД:                     12"),
                        QStringLiteral("ФПД:                  1234567890"),
                        QStringLiteral("РНМ ККТ:        0000000001010091"),
                    }));
}

// A line break or control character in any value, read back from the register or taken from a
// parameter file, becomes one blank in both layouts: it never starts a report line of its own,
// on the screen, in the saved file or on the receipt.
TEST(RegistrationReport, ControlCharactersInValuesBecomeOneBlank)
{
    struct TLayout
    {
        const char *Name;
        int Width;
        bool RightAligned;
    };
    for (const TLayout Layout : {TLayout{"preview", 80, false}, TLayout{"receipt", 32, true}}) {
        const auto Lines = [&](const QString &ASeparator) {
            TRegParams P = SampleParams();
            P.User = QStringLiteral("ООО") + ASeparator + QStringLiteral("Ромашка");
            P.Address = ASeparator + QStringLiteral("Москва") + ASeparator;
            P.PayPlace = QStringLiteral("Зал") + ASeparator + ASeparator + QStringLiteral("2");
            P.AutomatNumber = QStringLiteral("A") + ASeparator + QStringLiteral("7");
            TSlip Slip(Layout.Width);
            Slip.SetWidth2(24);
            Slip.SetRightAligned(Layout.RightAligned);
            FillRegistrationReport(Slip, P, true);
            return Slip.Lines();
        };
        const QStringList WithBlanks = Lines(QStringLiteral(" "));
        for (const TControlCharCase &Case : ControlCharCases) {
            SCOPED_TRACE(std::string(Layout.Name) + ", " + Case.Name);
            EXPECT_EQ(Lines(Case.Chars), WithBlanks);
        }
    }
}

TEST(RegistrationReport, LaterFormatsShowTheirSets)
{
    TRegParams P = SampleParams();
    P.FFD = 4;
    P.UsageConditions = 0;
    P.ChangeReasons = (1u << 1) | (1u << 9);
    TSlip Slip(32);
    Slip.SetRightAligned(true);
    FillRegistrationReport(Slip, P, false);
    const QStringList Lines = Slip.Lines();
    // The set in place of the one reason, its long texts wrapped at the printer's width.
    EXPECT_FALSE(std::any_of(Lines.begin(), Lines.end(),
                             [](const QString &L) { return L.startsWith(QStringLiteral("Причина перерегистр.")); }));
    const qsizetype At = Lines.indexOf(QStringLiteral("Причины перерегистр.:"));
    ASSERT_GT(At, 0);
    EXPECT_EQ(Lines.mid(At + 1, 5), (QStringList{
                                        QStringLiteral(" [Замена ОФД]"),
                                        QStringLiteral(" [Перевод ККТ из автоматического"),
                                        QStringLiteral(" режима в неавтоматический режим"),
                                        QStringLiteral(" (осуществление расчетов кассиро"),
                                        QStringLiteral("м)]"),
                                    }));
    EXPECT_TRUE(Lines[At + 6].startsWith(QStringLiteral("Имя ОФД:")));
    EXPECT_EQ(Lines.mid(Lines.size() - 2), (QStringList{QStringLiteral("Условия применения"), QStringLiteral(" Нет")}));

    // ФФД 1.1: the reasons, no conditions of use; a first registration: no reasons.
    P.FFD = 3;
    P.UsageConditions = 1u << 8;
    EXPECT_TRUE(Report(P, false).contains(QStringLiteral(" [Замена ОФД]")));
    EXPECT_FALSE(Report(P, false).contains(QStringLiteral("Условия применения")));
    P.FirstTime = true;
    EXPECT_FALSE(Report(P, false).contains(QStringLiteral("Причины перерегистр.:")));
}

TEST(RegistrationReport, SetsLeftBehindChangeNothingInEarlierFormats)
{
    TRegParams P = SampleParams();
    const QStringList Before = Report(P, true);
    P.UsageConditions = 1u << 8;
    P.ChangeReasons = 1u << 21;
    P.PrinterInAutomat = true;
    EXPECT_EQ(Report(P, true), Before);
}
