#pragma once

#include "core/ParamPage.h"

class TfmUserParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmUserParams(QWidget *AParent = nullptr);
};
