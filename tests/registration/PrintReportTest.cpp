// The registration report on the register's paper tape: line width, lines, feed and cut.

#include "support/EmulatorTest.h"
#include "support/SampleRegParams.h"

#include "base/Exceptions.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "registration/RegReport.h"

#include <gtest/gtest.h>

namespace {

const QString Kkt = Kkt1;

using PrintReport = TSharedDriverTest;

// The sample after its registration, with a user name longer than a line of the tape.
TRegParams Params()
{
    TRegParams P = SampleRegistered();
    P.User = QStringLiteral("ООО Ромашка и партнёры, торговый дом на Садовой улице");
    return P;
}

QStringList ReportLines(int AWidth)
{
    TSlip Slip(AWidth);
    Slip.SetRightAligned(true);
    FillRegistrationReport(Slip, Params(), true);
    return Slip.Lines();
}

} // namespace

TEST_F(PrintReport, ReportOnTapeWithFeedAndCutWhereModelHasCutter)
{
    struct TCase
    {
        QString Model;
        int Width;
        bool Cut;
    };
    for (const TCase &Case : {TCase{VirtualModelWithOFD, 48, true}, TCase{VirtualModelNoOFD, 32, false}}) {
        SCOPED_TRACE(Case.Model.toStdString());
        UseModel(Case.Model);
        const int Width = GetCharsPerLine(1);
        ASSERT_EQ(Width, Case.Width);
        const QStringList Lines = ReportLines(Width);
        // The long user name is wrapped at the printer's width.
        EXPECT_TRUE(Lines.contains(
            QStringLiteral("Пользователь: ООО Ромашка и партнёры, торговый дом на Садовой улице").left(Width)));
        PrintReceiptLines(Lines);

        QStringList Expected = Lines;
        for (int I = 0; I < 8; ++I)
            Expected << QString();
        if (Case.Cut)
            Expected << TapePartialCut;
        EXPECT_EQ(VirtualBench().Tape(Kkt), Expected);
        EXPECT_EQ(VirtualBench().Log(Kkt).count(QStringLiteral("CutCheck Cut=1")), Case.Cut ? 1 : 0);
        EXPECT_EQ(VirtualBench().Log().last(), QStringLiteral("Disconnect"));
        EXPECT_TRUE(VirtualBench().Log(Kkt).contains(QStringLiteral("FeedDocument N=8")));
    }
}

TEST_F(PrintReport, FailedLineDoesNotStopTheOthers)
{
    UseModel(VirtualModelWithOFD);
    VirtualBench().InjectFault(QStringLiteral("PrintString"), VirtualResult::PaperOut);
    PrintReceiptLines({QStringLiteral("первая"), QStringLiteral("вторая")});
    const QStringList Tape = VirtualBench().Tape(Kkt);
    ASSERT_FALSE(Tape.isEmpty());
    EXPECT_EQ(Tape.first(), QStringLiteral("вторая"));
    EXPECT_EQ(VirtualBench().Log(Kkt).count(QStringLiteral("PrintString S=первая")), 1);
}

TEST_F(PrintReport, FailedFeedStopsAndDisconnects)
{
    UseModel(VirtualModelWithOFD);
    VirtualBench().InjectFault(QStringLiteral("FeedDocument"), VirtualResult::PaperOut);
    try {
        PrintReceiptLines({QStringLiteral("строка")});
        ADD_FAILURE() << "no error";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Ошибка 107, "))) << E.Message().toStdString();
    }
    const QStringList Log = VirtualBench().Log();
    EXPECT_EQ(Log.count(QStringLiteral("CutCheck Cut=1")), 0);
    EXPECT_EQ(Log.last(), QStringLiteral("Disconnect"));
    EXPECT_EQ(VirtualBench().Tape(Kkt), QStringList{QStringLiteral("строка")});
}

TEST_F(PrintReport, CharsPerLineFromFontMetrics)
{
    struct TCase
    {
        int PrintWidth;
        int CharWidth;
        int Expected;
    };
    for (const TCase Case : {TCase{576, 12, 48}, TCase{500, 12, 41}, TCase{576, 0, 40}, TCase{10, 12, 0}}) {
        SCOPED_TRACE(Case.PrintWidth * 100 + Case.CharWidth);
        UseModel(VirtualModelWithOFD, [&](TVirtualRegister &R) {
            R.Model.Fonts[0].PrintWidth = Case.PrintWidth;
            R.Model.Fonts[0].CharWidth = Case.CharWidth;
        });
        EXPECT_EQ(GetCharsPerLine(1), Case.Expected);
        EXPECT_EQ(VirtualBench().Log(Kkt), QStringList{QStringLiteral("GetFontMetrics Font=1")});
    }
}
