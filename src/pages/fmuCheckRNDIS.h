#pragma once

#include "pages/LanCheckPage.h"

// The check of the RNDIS link to the register.
class TfmCheckRNDIS : public TLanCheckPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckRNDIS(QWidget *AParent = nullptr);
};
