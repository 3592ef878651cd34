#pragma once
// The registration report on paper of the computer: the report's lines in a fixed-width font
// on A4, each page with a header (the register's model and serial number, the date) and its
// number. The same layout goes into a PDF file and to a printer.

#include <QDate>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class TPrinter;

struct TReportHeader
{
    QString Model;
    QString Serial;
    QDate Date;
    // A first registration; false for a re-registration.
    bool FirstTime = true;
};

// "<model>, зав. номер <serial>" as the header's left part.
QString ReportHeaderTitle(const TReportHeader &AHeader);
// "Отчет о регистрации ККТ" or "Отчет о перерегистрации ККТ": the document's name.
QString ReportDocumentName(const TReportHeader &AHeader);
// The name proposed for the PDF: "Отчет о регистрации <serial> <dd.MM.yyyy>.pdf" (or "Отчет о
// перерегистрации ..."); characters a file name cannot hold become "_".
QString ReportPdfFileName(const TReportHeader &AHeader);
// "Страница <n> из <count>".
QString ReportPageText(int APage, int ACount);

// A4 portrait with the report's margins: what the PDF gets and what the print dialog offers.
void SetReportPageLayout(QPagedPaintDevice &ADevice);

// Lays the lines out on the pages of ADevice, as its page layout gives them; the number of
// pages. Raises when the device cannot be painted on.
int PaintReport(QPagedPaintDevice &ADevice, const TReportHeader &AHeader, const QStringList &ALines);

// The report as the bytes of a PDF/A-1b file (fonts embedded) with its title, author (the
// program) and subject.
QByteArray ReportPdf(const TReportHeader &AHeader, const QStringList &ALines);
// Writes ReportPdf to AFileName in one piece; raises with a Russian message naming the file.
void WriteReportPdf(const QString &AFileName, const TReportHeader &AHeader, const QStringList &ALines);
// Prints the report on APrinter as the print dialog set it up; raises when it cannot print.
void PrintReport(TPrinter &APrinter, const TReportHeader &AHeader, const QStringList &ALines);
