#include "pages/fmuFiscalizationInfo.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/Printer.h"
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

    Memo = MakeReportMemo(this);
    Memo->setGeometry(Margin, MemoTop, MemoWidth, DesignedHeight - MemoTop - Margin);

    btnPrintReceipt =
        MakeButton(this, "btnPrintReceipt", QStringLiteral("Распечатать чек для регистрации в ЛК ОФД"), MemoTop);
    btnSave = MakeButton(this, "btnSave", QStringLiteral("Сохранить..."), MemoTop + ButtonStep);
    // The report for the client: a PDF beside the text file, and the computer's printer.
    btnSave->resize(HalfWidth, ButtonHeight);
    btnSavePDF = MakeButton(this, "btnSavePDF", QStringLiteral("Сохранить в PDF..."), MemoTop + ButtonStep);
    btnSavePDF->setGeometry(ColumnLeft + ColumnWidth - HalfWidth, MemoTop + ButtonStep, HalfWidth, ButtonHeight);
    btnPrint = MakeButton(this, "btnPrint", QStringLiteral("Печать на принтере..."), MemoTop + 2 * ButtonStep);
    btnSaveQ9 = MakeButton(this, "btnSaveQ9", QStringLiteral("Сохранить в формате Q9..."), MemoTop + 3 * ButtonStep);
    btnSaveQ9->setVisible(false);
    btnRetry = MakeButton(this, "btnRetry", QStringLiteral("Повторить"), 0);
    btnRetry->setVisible(false);

    lbl2 = MakeNote(this, "lbl2", QStringLiteral("Необходимо зарегистрировать ККТ в личном кабинете ОФД"),
                    DesignedHeight - Margin - 70, 36);
    QFont NoteFont = lbl2->font();
    NoteFont.setBold(true);
    lbl2->setFont(NoteFont);
    lbl3 =
        MakeNote(this, "lbl3", QStringLiteral("Для продолжения нажмите \"Далее\""), DesignedHeight - Margin - 26, 26);

    ConnectHandler(btnPrintReceipt, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnPrintReceiptClick);
    ConnectHandler(btnSave, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSaveClick);
    ConnectHandler(btnSaveQ9, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSaveQ9Click);
    ConnectHandler(btnSavePDF, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnSavePDFClick);
    ConnectHandler(btnPrint, &QPushButton::clicked, this, &TfmFiscalizationInfo::btnPrintClick);
    ConnectHandler(btnRetry, &QPushButton::clicked, this, &TfmFiscalizationInfo::ReadAndShowResult);
}

void TfmFiscalizationInfo::FormShow()
{
    FResultRead = false;
    ReadAndShowResult();
}

void TfmFiscalizationInfo::ReadAndShowResult()
{
    // The result is read into a copy and taken over only when the whole show succeeded, so
    // that a failure leaves the parameters and the text as they were. The registration is
    // done by then: a failure offers "Повторить", which reads again what failed.
    btnSaveQ9->setVisible(Controller().Q9Mode);
    SetResultShown(false);
    lbl1->setText(QStringLiteral("Регистрация выполнена, но ее результат не прочитан из ККТ. "
                                 "Нажмите \"Повторить\", чтобы прочитать его еще раз"));
    int CharsPerLine = 0;
    {
        TDisconnectGuard Disconnect(Driver);
        if (!FResultRead) {
            FResult = Controller().RegParams;
            ReadRegistrationResult(FResult);
            FResultRead = true;
        }
        CharsPerLine = GetCharsPerLine(ReportFontType);
    }
    if (CharsPerLine < 1)
        CharsPerLine = FallbackCharsPerLine;
    Controller().RegParams = FResult;
    const TRegParams &Params = FResult;

    FSlip.Clear();
    FSlip.SetWidth(CharsPerLine);
    FSlip.SetRightAligned(true);
    lbl1->setText(Params.FirstTime ? QStringLiteral("Произведена фискализация ККТ со следующими параметрами:")
                                   : QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    Memo->clear();
    FillRegistrationReport(FSlip, Params, true);
    // The font first: the memo's scroll range does not shrink when a font gets smaller later.
    FitMemoFont(FSlip.Lines());
    Memo->setPlainText(FSlip.Lines().join(u'\n'));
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
    // Below the last of the buttons shown.
    btnRetry->move(ColumnLeft, MemoTop + (btnSaveQ9->isVisibleTo(this) ? 4 : 3) * ButtonStep);
    btnRetry->setVisible(!AShown);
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
    // The lines as laid out, not the memo's text split again: a text box turns some
    // characters into others (a no-break space into a blank) on the way out.
    return FSlip.Lines();
}

void TfmFiscalizationInfo::btnPrintReceiptClick()
{
    // Disconnects when done, also on failure.
    PrintReceiptLines(MemoLines());
}

void TfmFiscalizationInfo::btnSaveClick()
{
    const QString FileName =
        ChooseFileToSave(QStringLiteral("Сохранить"), TextFileKind, QStringLiteral("Fiscalization"));
    if (FileName.isEmpty())
        return;
    TellReplacedChars(FileName, WriteAnsiTextFile(FileName, MemoLines()));
}

TReportHeader TfmFiscalizationInfo::ReportHeader() const
{
    const TController &C = Controller();
    TReportHeader Header;
    Header.Model = C.KKTName;
    Header.Serial = C.RegParams.KKTSerial.isEmpty() ? C.KKTSN : C.RegParams.KKTSerial;
    // The date of the registration the report shows.
    Header.Date = C.RegParams.DateTime.isValid() ? C.RegParams.DateTime.date() : QDate::currentDate();
    Header.FirstTime = C.RegParams.FirstTime;
    return Header;
}

void TfmFiscalizationInfo::btnSavePDFClick()
{
    const TReportHeader Header = ReportHeader();
    const QString FileName =
        ChooseFileToSave(QStringLiteral("Сохранить в PDF"), PdfFileKind, ReportPdfFileName(Header));
    if (FileName.isEmpty())
        return;
    WriteReportPdf(FileName, Header, MemoLines());
}

void TfmFiscalizationInfo::btnPrintClick()
{
    TPrinter Printer;
    SetReportPageLayout(Printer.Device());
    if (!Dialogs().SetUpPrinter(Printer, QStringLiteral("Печать отчета о регистрации")))
        return;
    PrintReport(Printer, ReportHeader(), MemoLines());
}

void TfmFiscalizationInfo::btnSaveQ9Click()
{
    const TRegParams &Params = Controller().RegParams;
    const QString FileName = ChooseFileToSave(QStringLiteral("Сохранить в формате Q9"), TextFileKind,
                                              RegReportFileName(Params.KKTSerial, Params.DateTime));
    if (FileName.isEmpty())
        return;
    TellReplacedChars(FileName, WriteRegReportFile(Params, FileName));
}

void TfmFiscalizationInfo::Next()
{
    // The register is registered but its result could not be read yet: "Далее >" reads it
    // again, as "Повторить" does, and shows it before the walk goes on.
    if (!FResultShown) {
        ReadAndShowResult();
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
