// Lines of the registration preview and report.

#include "support/SampleRegParams.h"

#include "registration/RegReport.h"

#include "support/ControlCharCases.h"

#include <gtest/gtest.h>

namespace {

// The sample after its registration, re-registered with the same storage, in automatic mode
// for the Internet, for two agent kinds.
TRegParams SampleParams()
{
    TRegParams P = SampleRegistered();
    P.FirstTime = false;
    P.WorkMode = 0b100100;
    P.Agent = 0b0010001;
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
        Col(u"Кассир:", QStringLiteral("Старший кассир Иванова Мария Петровна")),
        Col(u"ИНН кассира:", QStringLiteral("500100732259")),
        Col(u"Адрес расчета:", QStringLiteral("г. Москва, ул. Ленина, д. 1")),
        Col(u"Место расчета:", QStringLiteral("Торговый зал №2")),
        Col(u"E-mail отправит.:", QStringLiteral("kassa@example.ru")),
        Col(u"Сайт налог. органа:", QStringLiteral("www.nalog.gov.ru")),
        Col(u"Версия ФФД:", QStringLiteral("ФФД 1.05")),
        Col(u"Причина перерегистр.:", QStringLiteral("Изменение реквизитов")),
        Col(u"Имя ОФД:", QStringLiteral("ОФД-Тест")),
        Col(u"ИНН ОФД:", QStringLiteral("7736207543")),
        Col(u"Сайт ОФД:", QStringLiteral("ofd.example.ru")),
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
    P.CashierINN.clear();
    P.OFDUrl.clear();
    P.Agent = 0;
    P.FFD = 255;
    const QStringList Lines = Report(P, false);
    for (const QString &Line : Lines)
        EXPECT_FALSE(Line.startsWith(QStringLiteral("ИНН кассира:")) || Line.startsWith(QStringLiteral("Сайт ОФД:")))
            << Line.toStdString();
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
    for (const TCase Case :
         {TCase{true, false, false}, TCase{true, true, false}, TCase{false, true, false}, TCase{false, false, true}}) {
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
                        QStringLiteral("Дата, Время: 09.01.2019 08:05:00"),
                        QStringLiteral("Номер ФД:                      1"),
                        QStringLiteral("ФПД:                  2857395514"),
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
    // The set in place of the one reason, its long texts wrapped between words at the
    // printer's width, the lines after the first under the text.
    EXPECT_FALSE(std::any_of(Lines.begin(), Lines.end(),
                             [](const QString &L) { return L.startsWith(QStringLiteral("Причина перерегистр.")); }));
    const qsizetype At = Lines.indexOf(QStringLiteral("Причины перерегистр.:"));
    ASSERT_GT(At, 0);
    EXPECT_EQ(Lines.mid(At + 1, 5), (QStringList{
                                        QStringLiteral(" [Замена ОФД]"),
                                        QStringLiteral(" [Перевод ККТ из автоматического"),
                                        QStringLiteral("  режима в неавтоматический"),
                                        QStringLiteral("  режим (осуществление расчетов"),
                                        QStringLiteral("  кассиром)]"),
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
