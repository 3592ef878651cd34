#pragma once

#include "core/ParamPage.h"

class TChoiceList;

// The kind of link over which the register reaches the ОФД.
class TfmSelectNetType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectNetType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TChoiceList *listBox = nullptr;
};
