#pragma once

#include "core/ParamPage.h"

class TfmEnterSerial : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEnterSerial(QWidget *AParent = nullptr);
};
