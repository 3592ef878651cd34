#pragma once

#include "core/ParamPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TIPAddressEdit;

// The address of a register reached over TCP, and a check of the link before going on.
class TfmTCPParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmTCPParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;
    void Prev() override;

private:
    void btnCheckConnectionClick();

    QLabel *lblIP = nullptr;
    TIPAddressEdit *edtIP = nullptr;
    QLabel *lblTCPPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QPushButton *btnCheckConnection = nullptr;
    QLabel *lblInfo = nullptr;
};
