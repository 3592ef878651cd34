#pragma once

#include "core/ParamPage.h"

class TfmCheckRNDIS : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckRNDIS(QWidget *AParent = nullptr);
};
