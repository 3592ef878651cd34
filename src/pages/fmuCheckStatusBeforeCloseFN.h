#pragma once

#include "core/ParamPage.h"

class TfmCheckStatusBeforeCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckStatusBeforeCloseFN(QWidget *AParent = nullptr);
};
