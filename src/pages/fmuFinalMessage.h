#pragma once

#include "core/ParamPage.h"

class QLabel;

// The end of a walk; "Далее >" starts a new one.
class TfmFinalMessage : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFinalMessage(QWidget *AParent = nullptr);

    void Next() override;

private:
    QLabel *lblMessage = nullptr;
};
