#pragma once

#include "core/ParamPage.h"

class TfmSelectNetType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectNetType(QWidget *AParent = nullptr);
};
