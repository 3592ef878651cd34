#pragma once

#include "core/ParamPage.h"

class TfmSelectClientType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectClientType(QWidget *AParent = nullptr);
};
