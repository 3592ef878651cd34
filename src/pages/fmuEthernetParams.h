#pragma once

#include "core/ParamPage.h"
#include "pages/NetworkPageUtils.h"

class QCheckBox;
class QLineEdit;

// The register's wired network settings: DHCP or a static address, and the TCP port.
class TfmEthernetParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmEthernetParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    void UpdateControls();

    QCheckBox *chkDHCP = nullptr;
    TAddressEdits FAddresses;
    QLineEdit *edtTCPPort = nullptr;
};
