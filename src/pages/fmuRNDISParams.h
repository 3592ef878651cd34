#pragma once

#include "core/ParamPage.h"

class TfmRNDISParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRNDISParams(QWidget *AParent = nullptr);
};
