#pragma once

#include "core/ParamPage.h"
#include "pages/NetworkPageUtils.h"

class QLineEdit;

// The register's network over the USB cable: static addresses and the TCP port.
class TfmRNDISParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmRNDISParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    TAddressEdits FAddresses;
    QLineEdit *edtTCPPort = nullptr;
};
