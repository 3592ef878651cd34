#pragma once

#include "pages/LanCheckPage.h"

// The check of the Ethernet link to the register.
class TfmCheckEthernet : public TLanCheckPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmCheckEthernet(QWidget *AParent = nullptr);
};
