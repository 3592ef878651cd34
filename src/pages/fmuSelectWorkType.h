#pragma once

#include "core/ParamPage.h"

class TfmSelectWorkType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectWorkType(QWidget *AParent = nullptr);
};
