#pragma once

#include "core/ParamPage.h"

class TfmSelectPortType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectPortType(QWidget *AParent = nullptr);
};
