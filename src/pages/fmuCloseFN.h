#pragma once

#include "core/ParamPage.h"
#include "files/ReportFiles.h"

class QLabel;
class QPushButton;

class TfmCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCloseFN(QWidget *AParent = nullptr);

    // Closes the archive of the fiscal storage, each time the page is shown; a storage whose
    // archive is closed already is recognised, and its report is still offered.
    void FormShow() override;
    void Next() override;

    // The data of the last closing document gathered in the exchange mode.
    const TQ9CloseFNRec &Q9Params() const { return FQ9Params; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SetStatus(const QString &AText, bool AError);
    // Runs the reads of the report data from the first one not done yet; after a failure
    // "Повторить" runs them again from there. The closing itself is never repeated.
    void ReadQ9Params();
    void SetRetryShown(bool AShown);
    void btnSaveQ9Click();

    QLabel *lblStatus = nullptr;
    QLabel *lblRetry = nullptr;
    QPushButton *btnRetry = nullptr;
    QPushButton *btnSaveQ9 = nullptr;
    TQ9CloseFNRec FQ9Params;
    // Whether this visit found the archive closed before, and the reads of the report data
    // done since (ReadCloseFNReport).
    bool FClosedBefore = false;
    int FReadsDone = 0;
};
