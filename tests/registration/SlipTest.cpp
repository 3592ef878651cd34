// Fixed-width line layout.

#include "registration/slip.h"

#include <gtest/gtest.h>

namespace {

QStringList Lines(int AWidth, const std::function<void(TSlip &)> &AFill)
{
    TSlip Slip(AWidth);
    AFill(Slip);
    return Slip.Lines();
}

QList<qsizetype> Lengths(const QStringList &ALines)
{
    QList<qsizetype> Result;
    for (const QString &Line : ALines)
        Result << Line.size();
    return Result;
}

const QString Title = QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ");

} // namespace

TEST(Slip, CentredTextIsPaddedNeverWrapped)
{
    EXPECT_EQ(Lines(32, [](TSlip &S) { S.AddStr(Title, true); }), QStringList{QString(6, u' ') + Title});
    EXPECT_EQ(Lines(18, [](TSlip &S) { S.AddStr(Title, true); }), QStringList{Title});
    EXPECT_EQ(Lines(20, [](TSlip &S) { S.AddStr(Title, true); }), QStringList{Title});
}

TEST(Slip, TextIsCutAtWidthInsideWords)
{
    const QString Text = QStringLiteral("Ж").repeated(65);
    EXPECT_EQ(Lengths(Lines(32, [&](TSlip &S) { S.AddStr(Text, false); })), (QList<qsizetype>{32, 32, 1}));
    EXPECT_EQ(Lines(5, [](TSlip &S) { S.AddStr(QStringLiteral("один два"), false); }),
              (QStringList{QStringLiteral("один "), QStringLiteral("два")}));
    EXPECT_TRUE(Lines(32, [](TSlip &S) { S.AddStr(QString(), false); }).isEmpty());
}

TEST(Slip, WidthBelowOneAddsTextUncut)
{
    EXPECT_EQ(Lines(0, [](TSlip &S) { S.AddStr(QStringLiteral("текст"), false); }),
              QStringList{QStringLiteral("текст")});
    EXPECT_EQ(Lines(0,
                    [](TSlip &S) {
                        S.SetRightAligned(true);
                        S.AddPair(QStringLiteral("ЗН ФН:"), QStringLiteral("1"));
                    }),
              QStringList{QStringLiteral("ЗН ФН: 1")});
}

TEST(Slip, RightAlignedPairFillsOrWrapsTheLine)
{
    const auto Pair = [](const QString &AValue) {
        return Lines(32, [&](TSlip &S) {
            S.SetRightAligned(true);
            S.AddPair(QStringLiteral("ЗН ФН:"), AValue);
        });
    };
    const QStringList Fits = Pair(QStringLiteral("9999078900001234"));
    ASSERT_EQ(Fits.size(), 1);
    EXPECT_EQ(Fits[0], QStringLiteral("ЗН ФН:") + QString(10, u' ') + QStringLiteral("9999078900001234"));

    const QString Long = QStringLiteral("0123456789").repeated(3);
    const QStringList Wrapped = Pair(Long);
    EXPECT_EQ(Lengths(Wrapped), (QList<qsizetype>{32, 5}));
    EXPECT_EQ(Wrapped.join(QString()), QStringLiteral("ЗН ФН: ") + Long);

    EXPECT_EQ(Pair(QString()), QStringList{QStringLiteral("ЗН ФН:") + QString(26, u' ')});
}

TEST(Slip, TwoColumnPair)
{
    const auto Pair = [](const QString &ALabel, bool AViaAddPair) {
        return Lines(80, [&](TSlip &S) {
            S.SetWidth2(24);
            if (AViaAddPair)
                S.AddPair(ALabel, QStringLiteral("значение"));
            else
                S.AddPair2(ALabel, QStringLiteral("значение"));
        });
    };
    const QString Expected = QStringLiteral("ФПД:") + QString(20, u' ') + QStringLiteral(": значение");
    EXPECT_EQ(Pair(QStringLiteral("ФПД:"), false), QStringList{Expected});
    EXPECT_EQ(Pair(QStringLiteral("ФПД:"), true), QStringList{Expected});
    const QString Long = QStringLiteral("Д").repeated(24);
    EXPECT_EQ(Pair(Long, false), QStringList{Long + QStringLiteral(": значение")});
    // Never wrapped, even past the width.
    const QString Longer = QStringLiteral("Д").repeated(90);
    EXPECT_EQ(Pair(Longer, false), QStringList{Longer + QStringLiteral(": значение")});
}

TEST(Slip, ClearKeepsLayout)
{
    TSlip Slip(32);
    Slip.SetWidth2(10);
    Slip.SetRightAligned(true);
    Slip.AddStr(QStringLiteral("a"), false);
    Slip.Clear();
    EXPECT_TRUE(Slip.Lines().isEmpty());
    EXPECT_EQ(Slip.Width(), 32);
    EXPECT_EQ(Slip.Width2(), 10);
    EXPECT_TRUE(Slip.RightAligned());
}

// Wrapped between words; only a word longer than the line is cut; the continuation lines
// start with the indent; a line break in the value is a blank first.
TEST(Slip, WrappedBetweenWords)
{
    struct TCase
    {
        const char *Text;
        int Width;
        int Indent;
        QStringList Lines;
    };
    const TCase Cases[] = {
        {"", 10, 0, {}},
        {"короткий", 10, 2, {"короткий"}},
        {"ровно десять", 12, 2, {"ровно десять"}},
        {"один два три четыре", 10, 0, {"один два", "три четыре"}},
        {" [один два три]", 10, 2, {" [один два", "  три]"}},
        {"слово-длиннее-строки и всё", 8, 2, {"слово-дл", "  иннее-", "  строки", "  и всё"}},
        {"перевод\r\nстроки", 20, 0, {"перевод строки"}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TSlip Slip(Case.Width);
        Slip.AddWrapped(QString::fromUtf8(Case.Text), Case.Indent);
        EXPECT_EQ(Slip.Lines(), Case.Lines);
        for (const QString &Line : Slip.Lines())
            EXPECT_LE(Line.size(), Case.Width) << Line.toStdString();
    }
}
