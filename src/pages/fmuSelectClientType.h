#pragma once

#include "core/ParamPage.h"

class TChoiceList;

class TfmSelectClientType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectClientType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TChoiceList *listBox = nullptr;
};
