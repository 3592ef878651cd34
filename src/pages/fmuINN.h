#pragma once

#include "core/ParamPage.h"

class QLabel;
class QLineEdit;

class TfmINN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmINN(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblInfo = nullptr;
};
