#pragma once

#include "core/ParamPage.h"

class QLabel;
class QLineEdit;
class TChoiceList;

// How the computer reaches the register (serial port or TCP), and the system administrator
// password the wizard works with.
class TfmSelectPortType : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectPortType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void FormResize();

    TChoiceList *listBox = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtSysAdminPassword = nullptr;
};
