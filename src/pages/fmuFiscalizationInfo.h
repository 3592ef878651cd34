#pragma once

#include "core/ParamPage.h"

class TfmFiscalizationInfo : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationInfo(QWidget *AParent = nullptr);
};
