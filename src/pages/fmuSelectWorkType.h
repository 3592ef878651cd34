#pragma once

#include "core/ParamPage.h"

class QLabel;
class TChoiceList;

// The start of every run: what to do with the connected register.
class TfmSelectWorkType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectWorkType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void FormResize();

    QLabel *lblDevice = nullptr;
    TChoiceList *listBox = nullptr;
};
