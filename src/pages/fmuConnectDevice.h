#pragma once

#include "core/ParamPage.h"

class TfmConnectDevice : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmConnectDevice(QWidget *AParent = nullptr);
};
