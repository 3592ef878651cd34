#pragma once

#include "core/ParamPage.h"

class QLineEdit;

class TfmUserParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmUserParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    QLineEdit *edtUser = nullptr;
    QLineEdit *edtOperator = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtPaymentPlace = nullptr;
    QLineEdit *edtSenderEmail = nullptr;
};
