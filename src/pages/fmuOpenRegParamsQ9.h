#pragma once

#include "core/ParamPage.h"

class TfmOpenRegParamsQ9 : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOpenRegParamsQ9(QWidget *AParent = nullptr);
};
