#pragma once

#include "core/ParamPage.h"

class TfmFFD : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFFD(QWidget *AParent = nullptr);
};
