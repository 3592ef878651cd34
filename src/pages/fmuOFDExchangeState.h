#pragma once

#include "core/ParamPage.h"

class TfmOFDExchangeState : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDExchangeState(QWidget *AParent = nullptr);
};
