#pragma once

#include "pages/ChoicePage.h"

// The kind of link over which the register reaches the ОФД.
class TfmSelectNetType : public TChoicePage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectNetType(QWidget *AParent = nullptr);

    void Next() override;
};
