#pragma once

#include "core/ParamPage.h"

class TfmTCPParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmTCPParams(QWidget *AParent = nullptr);
};
