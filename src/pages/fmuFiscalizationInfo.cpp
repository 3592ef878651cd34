#include "pages/fmuFiscalizationInfo.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/ReportFiles.h"
#include "files/TextFiles.h"
#include "pages/PageUtils.h"
#include "pages/ReportDocument.h"
#include "pages/fmuFinalMessage.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuSelectWorkType.h"
#include "registration/RegProcedure.h"
#include "registration/RegReport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QtMath>

namespace {
constexpr int Margin = 8;
constexpr int MemoTop = 32;
constexpr int MemoWidth = 420;
constexpr int ColumnLeft = Margin + MemoWidth + 14;
constexpr int ColumnWidth = TParamPage::DesignedWidth - ColumnLeft - Margin;
constexpr int ButtonHeight = 30;
constexpr int ButtonStep = ButtonHeight + 8;
constexpr int HalfWidth = (ColumnWidth - 8) / 2;
// The printer font whose line width the report is laid out in.
constexpr int ReportFontType = 1;
// Used when the register reports a print width below one character.
constexpr int FallbackCharsPerLine = 40;
// Point sizes tried, largest first, until a report line fits the memo.
constexpr int MemoPointSizes[] = {9, 8, 7, 6};

const QString SaveFilter = QStringLiteral("*.txt (*.txt);;*.* (*.*)");
const QString PdfFilter = QStringLiteral("*.pdf (*.pdf);;*.* (*.*)");

QPushButton *MakeButton(QWidget *AParent, const char *AName, const QString &AText, int ATop)
{
    auto *Button = new QPushButton(AText, AParent);
    Button->setObjectName(QLatin1String(AName));
    Button->setGeometry(ColumnLeft, ATop, ColumnWidth, ButtonHeight);
    return Button;
}

QLabel *MakeNote(QWidget *AParent, const char *AName, const QString &AText, int ATop, int AHeight)
{
    auto *Label = new QLabel(AText, AParent);
    Label->setObjectName(QLatin1String(AName));
    Label->setWordWrap(true);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label->setGeometry(ColumnLeft, ATop, ColumnWidth, AHeight);
    return Label;
}
} // namespace

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(QStringLiteral("Печать чека о фискализации"));

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(Margin, 10, DesignedWidth - 2 * Margin, 16);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont MemoFont(QStringLiteral("Courier New"));
    MemoFont.setStyleHint(QFont::TypeWriter);
    MemoFont.setPointSize(MemoPointSizes[0]);
    Memo->setFont(MemoFont);
    Memo->setReadOnly(true);
    // Lines are printed as they stand, so they are shown unwrapped too.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setGeometry(Margin, MemoTop, MemoWidth, DesignedHeight - MemoTop - Margin);

    btnPrintReceipt = MakeButton(this, "btnPrintReceipt",
                                 QStringLiteral("Распечатать чек для регистрации в ЛК ОФД"), MemoTop);
    btnSave = MakeButton(this, "btnSave", QStringLiteral("Сохранить..."), MemoTop + ButtonStep);
    // The report for the client: a PDF beside the text file, and the computer's printer.
    btnSave->resize(HalfWidth, ButtonHeight);
    btnSavePDF = MakeButton(this, "btnSavePDF", QStringLiteral("Сохранить в PDF..."), MemoTop + ButtonStep);
    btnSavePDF->setGeometry(ColumnLeft + ColumnWidth - HalfWidth, MemoTop + ButtonStep, HalfWidth, ButtonHeight);
    btnPrint = MakeButton(this, "btnPrint", QStringLiteral("Печать на принтере..."), MemoTop + 2 * ButtonStep);
    btnSaveQ9 = MakeButton(this, "btnSaveQ9", QStringLiteral("Сохранить в формате Q9..."),
                           MemoTop + 3 * ButtonStep);
    btnSaveQ9->setVisible(false);

    lbl2 = MakeNote(this, "lbl2", QStringLiteral("Необходимо зарегистрировать ККТ в личном кабинете ОФД"),
                    DesignedHeight - Margin - 70, 36);
    QFont NoteFont = lbl2->font();
    NoteFont.setBold(true);
    lbl2->setFont(NoteFont);
    lbl3 = MakeNote(this, "lbl3", QStringLiteral("Для продолжения нажмите \"Далее\""),
                    DesignedHeight - Margin - 26, 26);

    connect(btnPrintReceipt, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnPrintReceiptClick);
    connect(btnSave, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSaveClick);
    connect(btnSaveQ9, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSaveQ9Click);
    connect(btnSavePDF, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSavePDFClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnPrintClick);
}

void TfmFiscalizationInfo::FormShow()
{
    // The result is read into a copy and taken over only when the whole show succeeded, so
    // that a failure leaves the parameters and the text as they were.
    SetResultShown(false);
    TRegParams Params = Controller().RegParams;
    int CharsPerLine = 0;
    {
        TDisconnectGuard Disconnect(Driver);
        ReadRegistrationResult(Params);
        CharsPerLine = GetCharsPerLine(ReportFontType);
    }
    if (CharsPerLine < 1)
        CharsPerLine = FallbackCharsPerLine;
    Controller().RegParams = Params;

    FSlip.Clear();
    FSlip.SetWidth(CharsPerLine);
    FSlip.SetRightAligned(true);
    lbl1->setText(Params.FirstTime
                      ? QStringLiteral("Произведена фискализация ККТ со следующими параметрами:")
                      : QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    Memo->clear();
    FillRegistrationReport(FSlip, Params, true);
    // The font first: the memo's scroll range does not shrink when a font gets smaller later.
    FitMemoFont(FSlip.Lines());
    Memo->setPlainText(FSlip.Lines().join(u'\n'));
    btnSaveQ9->setVisible(Controller().Q9Mode);
    SetResultShown(true);
}

void TfmFiscalizationInfo::SetResultShown(bool AShown)
{
    // Until the result is read the text box may hold an earlier report: nothing to print or save.
    FResultShown = AShown;
    btnPrintReceipt->setEnabled(AShown);
    btnSave->setEnabled(AShown);
    btnSavePDF->setEnabled(AShown);
    btnPrint->setEnabled(AShown);
    btnSaveQ9->setEnabled(AShown);
}

void TfmFiscalizationInfo::FitMemoFont(const QStringList &ALines)
{
    int Longest = 0;
    for (const QString &Line : ALines)
        Longest = qMax(Longest, int(Line.size()));
    // The text area: the memo less its frame, its scroll bar, the document margins and the cursor.
    const int Room = Memo->width() - 2 * Memo->frameWidth() - Memo->verticalScrollBar()->sizeHint().width()
        - 2 * qCeil(Memo->document()->documentMargin()) - 2;
    QFont Font = Memo->font();
    for (int Size : MemoPointSizes) {
        Font.setPointSize(Size);
        if (QFontMetrics(Font).horizontalAdvance(QString(Longest, u'0')) <= Room)
            break;
    }
    // At the smallest size a still longer line leaves the horizontal scroll bar to reach it.
    Memo->setFont(Font);
}

QStringList TfmFiscalizationInfo::MemoLines() const
{
    const QString Text = Memo->toPlainText();
    if (Text.isEmpty())
        return {};
    return Text.split(u'\n');
}

void TfmFiscalizationInfo::btnPrintReceiptClick()
{
    // Disconnects when done, also on failure.
    PrintReceiptLines(MemoLines());
}

void TfmFiscalizationInfo::btnSaveClick()
{
    const QString FileName =
        Dialogs().SaveFileName(QStringLiteral("Сохранить"), SaveFilter, QStringLiteral("Fiscalization"),
                               QStringLiteral("txt"));
    if (FileName.isEmpty())
        return;
    WriteAnsiTextFile(FileName, MemoLines());
}

TReportHeader TfmFiscalizationInfo::ReportHeader() const
{
    const TController &C = Controller();
    TReportHeader Header;
    Header.Model = C.KKTName;
    Header.Serial = C.RegParams.KKTSerial.isEmpty() ? C.KKTSN : C.RegParams.KKTSerial;
    // The date of the registration the report shows.
    Header.Date = C.RegParams.DateTime.isValid() ? C.RegParams.DateTime.date() : QDate::currentDate();
    return Header;
}

void TfmFiscalizationInfo::btnSavePDFClick()
{
    const QString FileName =
        Dialogs().SaveFileName(QStringLiteral("Сохранить в PDF"), PdfFilter, QStringLiteral("Fiscalization"),
                               QStringLiteral("pdf"));
    if (FileName.isEmpty())
        return;
    WriteReportPdf(FileName, ReportHeader(), MemoLines());
}

void TfmFiscalizationInfo::btnPrintClick()
{
    QPrinter Printer(QPrinter::HighResolution);
    SetReportPageLayout(Printer);
    if (!Dialogs().SetUpPrinter(Printer, QStringLiteral("Печать отчета о регистрации")))
        return;
    PrintReport(Printer, ReportHeader(), MemoLines());
}

void TfmFiscalizationInfo::btnSaveQ9Click()
{
    const TRegParams &Params = Controller().RegParams;
    const QString FileName =
        Dialogs().SaveFileName(QStringLiteral("Сохранить в формате Q9"), SaveFilter,
                               RegReportFileName(Params.KKTSerial, Params.DateTime), QStringLiteral("txt"));
    if (FileName.isEmpty())
        return;
    WriteRegReportFile(Params, FileName);
}

void TfmFiscalizationInfo::Next()
{
    // The register is registered but its result could not be read when the page was shown:
    // "Далее >" reads it again and shows it before the walk goes on.
    if (!FResultShown) {
        FormShow();
        return;
    }
    const TController &C = Controller();
    if (C.Q9Mode)
        Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
    else if (C.RegParams.OFDEnabled)
        Controller().NextPageClass = &TfmSelectNetType::staticMetaObject;
    else
        Controller().NextPageClass = &TfmFinalMessage::staticMetaObject;
}
