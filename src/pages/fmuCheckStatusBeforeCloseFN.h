#pragma once

#include "core/ParamPage.h"

class QLabel;
class QPushButton;

class TfmCheckStatusBeforeCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckStatusBeforeCloseFN(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

    // Asks the register how many messages still wait to be sent to the ОФД and lets the user go
    // on only when there are none.
    void UpdateState();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QLabel *lblOFDStatus = nullptr;
    QPushButton *btnUpdataState = nullptr;
};
