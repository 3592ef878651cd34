#pragma once

#include "core/ParamPage.h"

class TfmFiscalizationBefore : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFiscalizationBefore(QWidget *AParent = nullptr);
};
