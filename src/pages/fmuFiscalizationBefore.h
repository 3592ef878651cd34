#pragma once

#include "core/ParamPage.h"
#include "registration/slip.h"

class QLabel;
class QPlainTextEdit;

// Confirmation page: what will be registered, and the registration itself on "Далее >".
class TfmFiscalizationBefore : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationBefore(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void PlaceMemo();

    QLabel *lbl1 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    TSlip FSlip{0};
};
