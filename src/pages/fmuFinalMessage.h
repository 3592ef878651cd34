#pragma once

#include "core/ParamPage.h"

class TfmFinalMessage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFinalMessage(QWidget *AParent = nullptr);
};
