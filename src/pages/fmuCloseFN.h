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

    // Closes the archive of the fiscal storage, each time the page is shown.
    void FormShow() override;
    void Next() override;

    // The data of the last closing document gathered in the exchange mode.
    const TQ9CloseFNRec &Q9Params() const { return FQ9Params; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void SetStatus(const QString &AText, bool AError);
    void ReadQ9Params();
    void btnSaveQ9Click();

    QLabel *lblStatus = nullptr;
    QPushButton *btnSaveQ9 = nullptr;
    TQ9CloseFNRec FQ9Params;
};
