#pragma once

#include "core/ParamPage.h"

class TfmKKTParamsQ9 : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmKKTParamsQ9(QWidget *AParent = nullptr);
};
