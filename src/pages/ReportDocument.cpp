#include "pages/ReportDocument.h"

#include "base/Exceptions.h"
#include "files/TextFiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {
// Point sizes tried, largest first, until the longest line fits the page's width.
constexpr int PointSizes[] = {12, 11, 10, 9, 8, 7, 6};

QFont ReportFont(int APointSize, bool ABold)
{
    QFont Font(QStringLiteral("Courier New"));
    Font.setStyleHint(QFont::TypeWriter);
    Font.setFixedPitch(true);
    Font.setPointSize(APointSize);
    Font.setBold(ABold);
    return Font;
}
} // namespace

QString ReportHeaderTitle(const TReportHeader &AHeader)
{
    return AHeader.Model + QStringLiteral(", зав. номер ") + AHeader.Serial;
}

QString ReportPageText(int APage, int ACount)
{
    return QStringLiteral("Страница %1 из %2").arg(APage).arg(ACount);
}

void SetReportPageLayout(QPagedPaintDevice &ADevice)
{
    ADevice.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                                      QPageLayout::Millimeter));
}

int PaintReport(QPagedPaintDevice &ADevice, const TReportHeader &AHeader, const QStringList &ALines)
{
    QPainter Painter;
    if (!Painter.begin(&ADevice))
        throw Exception(QStringLiteral("Не удалось подготовить страницы отчета"));
    const qreal Width = ADevice.width();
    const qreal Height = ADevice.height();

    int Longest = 0;
    for (const QString &Line : ALines)
        Longest = qMax(Longest, int(Line.size()));
    int PointSize = PointSizes[0];
    for (int Size : PointSizes) {
        PointSize = Size;
        if (QFontMetricsF(ReportFont(Size, false), &ADevice).horizontalAdvance(QString(Longest, u'0')) <= Width)
            break;
    }
    // The header in the same size, bold: one grid of characters on the whole page.
    const QFont Body = ReportFont(PointSize, false);
    const QFont Head = ReportFont(PointSize, true);
    const QFontMetricsF BodyMetrics(Body, &ADevice);
    const QFontMetricsF HeadMetrics(Head, &ADevice);
    const qreal LineStep = BodyMetrics.lineSpacing();
    // Header line, a rule under it, a blank line; the page number at the foot.
    const qreal BodyTop = 2.5 * HeadMetrics.lineSpacing();
    const qreal BodyBottom = Height - 2 * HeadMetrics.lineSpacing();
    const int PerPage = qMax(1, int((BodyBottom - BodyTop) / LineStep));
    const int Pages = qMax(1, int((ALines.size() + PerPage - 1) / PerPage));

    const QString Title = ReportHeaderTitle(AHeader);
    const QString DateText = AHeader.Date.toString(QStringLiteral("dd.MM.yyyy"));
    for (int Page = 0; Page < Pages; ++Page) {
        if (Page > 0 && !ADevice.newPage())
            throw Exception(QStringLiteral("Не удалось начать новую страницу отчета"));
        Painter.setFont(Head);
        const qreal HeadBase = HeadMetrics.ascent();
        Painter.drawText(QPointF(0, HeadBase), Title);
        Painter.drawText(QPointF(Width - HeadMetrics.horizontalAdvance(DateText), HeadBase), DateText);
        const qreal RuleY = HeadMetrics.lineSpacing() * 1.25;
        Painter.drawLine(QPointF(0, RuleY), QPointF(Width, RuleY));

        Painter.setFont(Body);
        const qsizetype First = qsizetype(Page) * PerPage;
        const qsizetype Last = qMin(ALines.size(), First + PerPage);
        for (qsizetype I = First; I < Last; ++I)
            Painter.drawText(QPointF(0, BodyTop + (I - First) * LineStep + BodyMetrics.ascent()), ALines[I]);

        Painter.setFont(Head);
        const QString PageText = ReportPageText(Page + 1, Pages);
        Painter.drawText(QPointF((Width - HeadMetrics.horizontalAdvance(PageText)) / 2, Height - HeadMetrics.descent()),
                         PageText);
    }
    if (!Painter.end())
        throw Exception(QStringLiteral("Не удалось завершить страницы отчета"));
    return Pages;
}

QByteArray ReportPdf(const TReportHeader &AHeader, const QStringList &ALines)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        Writer.setTitle(QStringLiteral("Отчет о регистрации ККТ: ") + ReportHeaderTitle(AHeader));
        Writer.setResolution(600);
        SetReportPageLayout(Writer);
        PaintReport(Writer, AHeader, ALines);
    }
    return Buffer.data();
}

void WriteReportPdf(const QString &AFileName, const TReportHeader &AHeader, const QStringList &ALines)
{
    WriteFileAtomically(AFileName, ReportPdf(AHeader, ALines));
}

void PrintReport(QPrinter &APrinter, const TReportHeader &AHeader, const QStringList &ALines)
{
    if (!APrinter.isValid())
        throw Exception(QStringLiteral("Принтер недоступен: отчет не напечатан"));
    APrinter.setDocName(QStringLiteral("Отчет о регистрации ККТ"));
    try {
        PaintReport(APrinter, AHeader, ALines);
    } catch (const Exception &E) {
        throw Exception(QStringLiteral("Отчет не напечатан: ") + E.Message());
    }
}
