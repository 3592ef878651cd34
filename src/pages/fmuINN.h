#pragma once

#include "core/ParamPage.h"

class TfmINN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmINN(QWidget *AParent = nullptr);
};
