#pragma once

#include "core/ParamPage.h"

class TfmOpenRegParamsQ9 : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOpenRegParamsQ9(QWidget *AParent = nullptr);

    // Reads the registration data from the chosen parameter file; the serial numbers come from
    // the register.
    void Next() override;
};
