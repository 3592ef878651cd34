#pragma once

#include "core/ParamPage.h"
#include "pages/NetworkPageUtils.h"

class QCheckBox;
class QLineEdit;

// The register's WiFi settings: network name, password, DHCP or static addresses, TCP port.
class TfmWiFiParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWiFiParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    void UpdateControls();

    QLineEdit *edtWiFiSSID = nullptr;
    QLineEdit *edtWiFiPass = nullptr;
    QCheckBox *chkDHCP = nullptr;
    TAddressEdits FAddresses;
    QLineEdit *edtTCPPort = nullptr;
};
