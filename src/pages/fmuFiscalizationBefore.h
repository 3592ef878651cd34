#pragma once

#include "core/ParamPage.h"
#include "registration/slip.h"

class QDateTime;
class QLabel;
class QPlainTextEdit;
class QPushButton;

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
    // Compares the register's clock with the computer's and shows the warning when they
    // differ by more than ClockTolerance seconds (or when the clock cannot be read).
    void CheckDeviceClock();
    void btnSetClockClick();
    // What a refusal of the clock (a time before the last document) adds: that document's time
    // and what to check.
    static QString ClockRefusalAdvice(const QDateTime &AComputer);

    QLabel *lbl1 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QWidget *pnlClock = nullptr;
    QLabel *lblClock = nullptr;
    QPushButton *btnSetClock = nullptr;
    TSlip FSlip{0};
};
