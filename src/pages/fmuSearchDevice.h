#pragma once

#include "core/ParamPage.h"

class TfmSearchDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSearchDevice(QWidget *AParent = nullptr);
};
