#include "pages/ReportDocument.h"

#include "base/Exceptions.h"
#include "core/Dialogs.h"
#include "core/Printer.h"
#include "core/fmuMain.h"
#include "device/SessionLog.h"
#include "files/ReportFiles.h"
#include "files/TextFiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {
// Point sizes tried, largest first, until the longest line fits the page's width.
constexpr int PointSizes[] = {12, 11, 10, 9, 8, 7, 6};
// Header lines at most: a model name longer than that is cut, so that the body keeps its room.
constexpr int MaxHeadLines = 4;

QFont ReportFont(int APointSize, bool ABold)
{
    QFont Font(QStringLiteral("Courier New"));
    Font.setStyleHint(QFont::TypeWriter);
    Font.setFixedPitch(true);
    Font.setPointSize(APointSize);
    Font.setBold(ABold);
    return Font;
}

// AText over lines no wider than AWidth: broken at blanks, a word wider than a line broken
// where it reaches the edge.
QStringList WrapToWidth(const QString &AText, const QFontMetricsF &AMetrics, qreal AWidth)
{
    QStringList Lines;
    QString Line;
    for (const QString &Word : AText.split(u' ', Qt::SkipEmptyParts)) {
        const QString Joined = Line.isEmpty() ? Word : Line + u' ' + Word;
        if (AMetrics.horizontalAdvance(Joined) <= AWidth) {
            Line = Joined;
            continue;
        }
        if (!Line.isEmpty())
            Lines.append(Line);
        Line = Word;
        while (Line.size() > 1 && AMetrics.horizontalAdvance(Line) > AWidth) {
            qsizetype Fits = 1;
            while (Fits < Line.size() && AMetrics.horizontalAdvance(Line.left(Fits + 1)) <= AWidth)
                ++Fits;
            Lines.append(Line.left(Fits));
            Line = Line.mid(Fits);
        }
    }
    if (!Line.isEmpty() || Lines.isEmpty())
        Lines.append(Line);
    return Lines;
}

// A text string of the PDF's information dictionary: UTF-16BE with its byte order mark, in hex.
QByteArray PdfTextString(const QString &AText)
{
    QByteArray Bytes("\xFE\xFF", 2);
    for (QChar C : AText) {
        Bytes += char(C.unicode() >> 8);
        Bytes += char(C.unicode() & 0xFF);
    }
    return '<' + Bytes.toHex().toUpper() + '>';
}

QByteArray XmlText(const QString &AText)
{
    return AText.toHtmlEscaped().toUtf8();
}

struct TPdfInfo
{
    QString Title;
    QString Author;
    QString Subject;
    QString Creator;
    QString Producer;
    QDateTime Created; // UTC, whole seconds
};

// The document's XMP metadata: the same values as its information dictionary, as PDF/A asks,
// and the PDF/A-1b identification.
QByteArray XmpMetadata(const TPdfInfo &AInfo)
{
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "    <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">"
           + XmlText(AInfo.Title)
           + "</rdf:li></rdf:Alt></dc:title>\n"
             "      <dc:creator><rdf:Seq><rdf:li>"
           + XmlText(AInfo.Author)
           + "</rdf:li></rdf:Seq></dc:creator>\n"
             "      <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">"
           + XmlText(AInfo.Subject)
           + "</rdf:li></rdf:Alt></dc:description>\n"
             "    </rdf:Description>\n"
             "    <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
             "      <xmp:CreatorTool>"
           + XmlText(AInfo.Creator) + "</xmp:CreatorTool>\n      <xmp:CreateDate>"
           + AInfo.Created.toString(Qt::ISODate).toLatin1()
           + "</xmp:CreateDate>\n"
             "    </rdf:Description>\n"
             "    <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
             "      <pdf:Producer>"
           + XmlText(AInfo.Producer)
           + "</pdf:Producer>\n"
             "    </rdf:Description>\n"
             "    <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
             "      <pdfaid:part>1</pdfaid:part>\n"
             "      <pdfaid:conformance>B</pdfaid:conformance>\n"
             "    </rdf:Description>\n"
             "  </rdf:RDF>\n"
             "</x:xmpmeta>\n"
             "<?xpacket end='w'?>";
}

// The writer's information dictionary holds only the title and the creator: an update at the
// end of the file (the standard way to change a PDF, nothing before it moves) gives the
// dictionary that has author and subject too. The file as it is when its trailer is not the
// writer's usual one.
QByteArray WithInformation(const QByteArray &APdf, const TPdfInfo &AInfo)
{
    const qsizetype Trailer = APdf.lastIndexOf("trailer");
    if (Trailer < 0)
        return APdf;
    const QString Tail = QString::fromLatin1(APdf.mid(Trailer));
    static const QRegularExpression Info(QStringLiteral(R"(/Info (\d+) 0 R)"));
    static const QRegularExpression Root(QStringLiteral(R"(/Root (\d+) 0 R)"));
    static const QRegularExpression Size(QStringLiteral(R"(/Size (\d+))"));
    static const QRegularExpression Id(QStringLiteral(R"(/ID \[[^\]]*\])"));
    static const QRegularExpression StartXref(QStringLiteral(R"(startxref\s+(\d+))"));
    const auto InfoMatch = Info.match(Tail);
    const auto RootMatch = Root.match(Tail);
    const auto SizeMatch = Size.match(Tail);
    const auto IdMatch = Id.match(Tail);
    const auto XrefMatch = StartXref.match(Tail);
    if (!InfoMatch.hasMatch() || !RootMatch.hasMatch() || !SizeMatch.hasMatch() || !IdMatch.hasMatch()
        || !XrefMatch.hasMatch())
        return APdf;

    QByteArray Out = APdf;
    if (!Out.endsWith('\n'))
        Out += '\n';
    const qsizetype Object = Out.size();
    Out += InfoMatch.captured(1).toLatin1() + " 0 obj\n<<\n/Title " + PdfTextString(AInfo.Title) + "\n/Author "
           + PdfTextString(AInfo.Author) + "\n/Subject " + PdfTextString(AInfo.Subject) + "\n/Creator "
           + PdfTextString(AInfo.Creator) + "\n/Producer " + PdfTextString(AInfo.Producer) + "\n/CreationDate (D:"
           + AInfo.Created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n>>\nendobj\n";
    const qsizetype Xref = Out.size();
    Out += "xref\n" + InfoMatch.captured(1).toLatin1() + " 1\n" + QByteArray::number(Object).rightJustified(10, '0')
           + " 00000 n \n";
    Out += "trailer\n<<\n/Size " + SizeMatch.captured(1).toLatin1() + "\n/Info " + InfoMatch.captured(1).toLatin1()
           + " 0 R\n/Root " + RootMatch.captured(1).toLatin1() + " 0 R\n" + IdMatch.captured(0).toLatin1() + "\n/Prev "
           + XrefMatch.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(Xref) + "\n%%EOF\n";
    return Out;
}
} // namespace

QString ReportHeaderTitle(const TReportHeader &AHeader)
{
    return AHeader.Model + QStringLiteral(", зав. номер ") + AHeader.Serial;
}

QString ReportDocumentName(const TReportHeader &AHeader)
{
    return AHeader.FirstTime ? QStringLiteral("Отчет о регистрации ККТ")
                             : QStringLiteral("Отчет о перерегистрации ККТ");
}

QString ReportPdfFileName(const TReportHeader &AHeader)
{
    return (AHeader.FirstTime ? QStringLiteral("Отчет о регистрации ") : QStringLiteral("Отчет о перерегистрации "))
           + FileNameSafe(AHeader.Serial) + u' ' + AHeader.Date.toString(QStringLiteral("dd.MM.yyyy"))
           + QStringLiteral(".pdf");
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
    const qreal HeadStep = HeadMetrics.lineSpacing();

    // A line still too long at the smallest size goes on over the next lines.
    const int LineChars = qMax(1, int(Width / BodyMetrics.horizontalAdvance(u'0')));
    QStringList Lines;
    for (const QString &Line : ALines)
        for (qsizetype From = 0; From == 0 || From < Line.size(); From += LineChars)
            Lines.append(Line.mid(From, LineChars));

    // The title and the date on one line when both fit with a gap of two characters; otherwise
    // the title wraps and the date has a line of its own, on the right.
    const QString Title = ReportHeaderTitle(AHeader);
    const QString DateText = AHeader.Date.toString(QStringLiteral("dd.MM.yyyy"));
    const qreal DateWidth = HeadMetrics.horizontalAdvance(DateText);
    QStringList HeadLines{Title};
    const bool DateOwnLine =
        HeadMetrics.horizontalAdvance(Title) + 2 * HeadMetrics.horizontalAdvance(u'0') + DateWidth > Width;
    if (DateOwnLine) {
        HeadLines = WrapToWidth(Title, HeadMetrics, Width);
        if (HeadLines.size() > MaxHeadLines) {
            HeadLines = HeadLines.mid(0, MaxHeadLines);
            HeadLines.last() = HeadMetrics.elidedText(HeadLines.last() + QStringLiteral("..."), Qt::ElideRight, Width);
        }
    }
    const int HeadCount = int(HeadLines.size()) + (DateOwnLine ? 1 : 0);
    // Header lines, a rule under them, a blank line; the page number at the foot.
    const qreal RuleY = HeadStep * (HeadCount - 1) + HeadStep * 1.25;
    const qreal BodyTop = HeadStep * (HeadCount - 1) + 2.5 * HeadStep;
    const qreal BodyBottom = Height - 2 * HeadStep;
    const int PerPage = qMax(1, int((BodyBottom - BodyTop) / LineStep));
    const int Pages = qMax(1, int((Lines.size() + PerPage - 1) / PerPage));

    for (int Page = 0; Page < Pages; ++Page) {
        if (Page > 0 && !ADevice.newPage())
            throw Exception(QStringLiteral("Не удалось начать новую страницу отчета"));
        Painter.setFont(Head);
        for (int I = 0; I < HeadLines.size(); ++I)
            Painter.drawText(QPointF(0, I * HeadStep + HeadMetrics.ascent()), HeadLines[I]);
        const qreal DateBase = (DateOwnLine ? HeadLines.size() : 0) * HeadStep + HeadMetrics.ascent();
        Painter.drawText(QPointF(Width - DateWidth, DateBase), DateText);
        Painter.drawLine(QPointF(0, RuleY), QPointF(Width, RuleY));

        Painter.setFont(Body);
        const qsizetype First = qsizetype(Page) * PerPage;
        const qsizetype Last = qMin(Lines.size(), First + PerPage);
        for (qsizetype I = First; I < Last; ++I)
            Painter.drawText(QPointF(0, BodyTop + (I - First) * LineStep + BodyMetrics.ascent()), Lines[I]);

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
    TPdfInfo Info;
    Info.Title = ReportDocumentName(AHeader) + QStringLiteral(": ") + ReportHeaderTitle(AHeader);
    Info.Author = TfmMain::BaseCaption();
    Info.Subject = ReportDocumentName(AHeader) + QStringLiteral(" от ")
                   + AHeader.Date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ")
                   + ReportHeaderTitle(AHeader);
    Info.Creator = TfmMain::BaseCaption();
    Info.Producer = QStringLiteral("Qt ") + QLatin1String(qVersion());
    const QDateTime Now = QDateTime::currentDateTimeUtc();
    Info.Created = QDateTime(Now.date(), QTime(Now.time().hour(), Now.time().minute(), Now.time().second()), Qt::UTC);

    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Writer(&Buffer);
        // PDF/A-1b: every font embedded, colours defined, the metadata as XMP.
        Writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        Writer.setTitle(Info.Title);
        Writer.setCreator(Info.Creator);
        Writer.setDocumentXmpMetadata(XmpMetadata(Info));
        Writer.setResolution(600);
        SetReportPageLayout(Writer);
        PaintReport(Writer, AHeader, ALines);
    }
    return WithInformation(Buffer.data(), Info);
}

void WriteReportPdf(const QString &AFileName, const TReportHeader &AHeader, const QStringList &ALines)
{
    WriteFileAtomically(AFileName, ReportPdf(AHeader, ALines));
}

void PrintReport(TPrinter &APrinter, const TReportHeader &AHeader, const QStringList &ALines)
{
    if (!APrinter.IsValid())
        throw Exception(QStringLiteral("Принтер недоступен: отчет не напечатан"));
    APrinter.SetDocumentName(ReportDocumentName(AHeader));
    int Pages = 0;
    try {
        Pages = PaintReport(APrinter.Device(), AHeader, ALines);
    } catch (const Exception &E) {
        LogSession(QStringLiteral("[печать] отчет не напечатан: ") + PrinterDescription(APrinter) + QStringLiteral(": ")
                   + SessionLogOneLine(E.Message()));
        throw Exception(QStringLiteral("Отчет не напечатан: ") + E.Message());
    }
    LogSession(QStringLiteral("[печать] отчет напечатан: ") + PrinterDescription(APrinter)
               + QStringLiteral(", страниц: %1").arg(Pages));
}
