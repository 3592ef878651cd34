#pragma once

#include "core/ParamPage.h"

class QLabel;
class QPushButton;

// Whether the register has sent all its documents to the ОФД.
class TfmOFDExchangeState : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDExchangeState(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    void UpdateState();

    QLabel *lblInfo = nullptr;
    QPushButton *btnRefresh = nullptr;
};
