#pragma once

#include "core/ParamPage.h"
#include "pages/ReportDocument.h"
#include "registration/RegParams.h"
#include "registration/slip.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Result page: the registration report as the register recorded it, printed on the register
// and saved as text on request; for the client also as a PDF or on the computer's printer.
class TfmFiscalizationInfo : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationInfo(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

    // The lines of the report as the page shows them: what is printed and saved.
    QStringList MemoLines() const;

private:
    // Reads what is still unread of the result (the registration itself, then the printer's
    // line width) and shows the report; after a failure "Повторить" runs it again.
    void ReadAndShowResult();
    void btnPrintReceiptClick();
    void btnSaveClick();
    void btnSaveQ9Click();
    void btnSavePDFClick();
    void btnPrintClick();
    // The register's model and serial number and the registration's date, for the pages of
    // the PDF and of the printout.
    TReportHeader ReportHeader() const;
    // The largest of the memo's font sizes at which the longest line fits without scrolling.
    void FitMemoFont(const QStringList &ALines);
    void SetResultShown(bool AShown);

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lbl3 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *btnPrintReceipt = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveQ9 = nullptr;
    QPushButton *btnSavePDF = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnRetry = nullptr;
    TSlip FSlip{0};
    bool FResultShown = false;
    // The registration result read since the page was shown, when that read has succeeded.
    bool FResultRead = false;
    TRegParams FResult;
};
