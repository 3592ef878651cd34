#pragma once

#include "core/ParamPage.h"

class TfmCheckEthernet : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckEthernet(QWidget *AParent = nullptr);
};
