#pragma once

#include "core/ParamPage.h"

class TfmEthernetParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEthernetParams(QWidget *AParent = nullptr);
};
