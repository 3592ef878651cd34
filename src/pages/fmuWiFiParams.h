#pragma once

#include "core/ParamPage.h"

class TfmWiFiParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWiFiParams(QWidget *AParent = nullptr);
};
