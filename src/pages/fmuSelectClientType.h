#pragma once

#include "pages/ChoicePage.h"

class TfmSelectClientType : public TChoicePage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectClientType(QWidget *AParent = nullptr);

    void Next() override;
};
