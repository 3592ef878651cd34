#pragma once

#include "core/ParamPage.h"

class TfmCloseFN : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCloseFN(QWidget *AParent = nullptr);
};
