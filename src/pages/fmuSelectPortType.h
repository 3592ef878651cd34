#pragma once

#include "pages/ChoicePage.h"

class QLabel;
class QLineEdit;

// How the computer reaches the register (serial port or TCP), and the system administrator
// password the wizard works with.
class TfmSelectPortType : public TChoicePage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmSelectPortType(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    // The password row under the list: the label at the list's left edge, the edit 10 pixels
    // right of the label.
    void PlaceControls() override;

private:
    QLabel *lblPassword = nullptr;
    QLineEdit *edtSysAdminPassword = nullptr;
};
