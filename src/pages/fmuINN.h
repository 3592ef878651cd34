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
    // The РНМ's length and its check value against the ИНН and the register's serial number;
    // raises with a message naming the field.
    void CheckRNM();

    QLineEdit *edtINN = nullptr;
    QLineEdit *edtRNM = nullptr;
    QLabel *lblInfo = nullptr;
};
