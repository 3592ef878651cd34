#pragma once

#include "core/ParamPage.h"

class QComboBox;
class QLabel;

class TfmFFD : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFFD(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    QComboBox *cbbFFD = nullptr;
    QLabel *lblInfo = nullptr;
};
