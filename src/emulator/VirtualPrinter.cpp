// The printer of the virtual register and its paper tape: printed lines, feeds, cuts, and the
// fiscal documents the register prints itself.

#include "emulator/VirtualCommandFrame.h"

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

const QString TapeFullCut = QStringLiteral("<отрез>");
const QString TapePartialCut = QStringLiteral("<частичный отрез>");

namespace VirtualRegisterLogic {

// The register prints its own fiscal documents; the lines printed.
int PrintDocument(TVirtualRegister &R, const QString &ATitle, const QStringList &ALines, const TVirtualDocument &D)
{
    if (R.PaperOut)
        return 0;
    const qsizetype Before = R.Tape.size();
    int Width = 40;
    if (!R.Model.Fonts.isEmpty() && R.Model.Fonts[0].CharWidth > 0)
        Width = R.Model.Fonts[0].PrintWidth / R.Model.Fonts[0].CharWidth;
    const int Pad = qMax(0, (Width - int(ATitle.size())) / 2);
    R.Tape.append(QString(Pad, QLatin1Char(' ')) + ATitle);
    R.Tape.append(ALines);
    R.Tape.append(QStringLiteral("ФД: ") + QString::number(D.Number));
    R.Tape.append(QStringLiteral("ФП: ") + D.FiscalSign);
    R.Tape.append(D.DateTime.toString(QStringLiteral("dd.MM.yy hh:mm")));
    R.Tape.append(QString());
    if (R.Model.Params.value(35).toBool())
        R.Tape.append(TapeFullCut);
    return int(R.Tape.size() - Before);
}

} // namespace VirtualRegisterLogic

int TVirtualOrmel::PrintString()
{
    const QString Args = QStringLiteral("S=") + FStringForPrinting;
    return Run(
        "PrintString", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            C.TextBytes = int(FStringForPrinting.size());
            if (C.Register().PaperOut)
                return PaperOut;
            C.Register().Tape.append(Logic::CodePageText(FStringForPrinting));
            C.PrintedLines = 1;
            return Ok;
        });
}

int TVirtualOrmel::GetFontMetrics()
{
    const QString Args = QStringLiteral("Font=") + QString::number(FFontType);
    return Run(
        "GetFontMetrics", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink,
        [this](TCall &C) {
            const QList<TVirtualFont> &Fonts = C.Register().Model.Fonts;
            if (FFontType < 1 || FFontType > Fonts.size())
                return BadParameter;
            FPrintWidth = Fonts[FFontType - 1].PrintWidth;
            FCharWidth = Fonts[FFontType - 1].CharWidth;
            return Ok;
        });
}

int TVirtualOrmel::FeedDocument()
{
    const QString Args = QStringLiteral("N=") + QString::number(FStringQuantity);
    return Run(
        "FeedDocument", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            if (C.Register().PaperOut)
                return PaperOut;
            if (FStringQuantity < 1 || FStringQuantity > 255)
                return BadParameter;
            for (int I = 0; I < FStringQuantity; ++I)
                C.Register().Tape.append(QString());
            C.PrintedLines = FStringQuantity;
            return Ok;
        });
}

int TVirtualOrmel::CutCheck()
{
    const QString Args = QStringLiteral("Cut=") + QString::number(FCutType ? 1 : 0);
    return Run(
        "CutCheck", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            if (!C.Register().Model.Params.value(35).toBool())
                return NotSupported;
            if (C.Register().PaperOut)
                return PaperOut;
            C.Register().Tape.append(FCutType ? TapePartialCut : TapeFullCut);
            return Ok;
        });
}

int TVirtualOrmel::WaitForPrinting()
{
    return Run("WaitForPrinting", NoArgs, TRunOption::NeedsLink,
               [](TCall &C) { return C.Register().PaperOut ? PaperOut : Ok; });
}
