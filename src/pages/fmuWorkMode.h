#pragma once

#include "core/ParamPage.h"

class TfmWorkMode : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWorkMode(QWidget *AParent = nullptr);
};
