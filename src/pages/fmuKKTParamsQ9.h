#pragma once

#include "core/ParamPage.h"

class QLineEdit;

class TfmKKTParamsQ9 : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmKKTParamsQ9(QWidget *AParent = nullptr);

    // Saves the device-parameter file for the other system; goes on only when it was written.
    void Next() override;

private:
    QLineEdit *edtFactoryCode = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
};
