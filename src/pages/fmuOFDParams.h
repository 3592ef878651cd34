#pragma once

#include "core/ParamPage.h"

class TfmOFDParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDParams(QWidget *AParent = nullptr);
};
