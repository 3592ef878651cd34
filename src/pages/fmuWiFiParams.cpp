#include "pages/fmuWiFiParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuOFDExchangeState.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The WiFi table keeps addresses as text: what the register holds is shown and written back as
// it is; an address the user edited is written as the edit shows it once complete.
QString AddressText(const TIPAddressEdit *AEdit)
{
    return AEdit->isModified() ? AEdit->Text() : AEdit->text();
}
} // namespace

TfmWiFiParams::TfmWiFiParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(QStringLiteral("Настройки подключения WiFi"));

    TPageForm Form(this, NetworkFieldWidth);
    Form.AddHint(QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
    edtWiFiSSID = Form.AddEdit("edtWiFiSSID", QStringLiteral("Точка доступа WiFI:"));
    edtWiFiPass = Form.AddEdit("edtWiFiPass", QStringLiteral("Пароль WiFi:"));
    edtWiFiPass->setEchoMode(QLineEdit::Password);
    chkDHCP = Form.AddCheck("chkDHCP", QStringLiteral("Использовать DHCP"));
    chkDHCP->setChecked(true);
    FAddresses.Create(Form);
    // The address itself is not edited here; it carries the register's value back unchanged.
    FAddresses.ipStatic->hide();
    FAddresses.lblStatic->hide();
    edtTCPPort = Form.AddPortEdit(QStringLiteral("7779"));

    ConnectHandler(chkDHCP, &QCheckBox::clicked, this, &TfmWiFiParams::UpdateControls);
    UpdateControls();
}

void TfmWiFiParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    edtWiFiSSID->setText(ReadField(DeviceField::WiFiSSID));
    edtWiFiPass->setText(ReadField(DeviceField::WiFiPassword));
    chkDHCP->setChecked(ReadField(DeviceField::WiFiStatic) == 0);
    UpdateControls();
    FAddresses.ipStatic->setText(ReadField(DeviceField::WiFiAddress));
    FAddresses.ipMask->setText(ReadField(DeviceField::WiFiMask));
    FAddresses.ipGateway->setText(ReadField(DeviceField::WiFiGateway));
    FAddresses.ipDNS->setText(ReadField(DeviceField::WiFiDNS));
    edtTCPPort->setText(QString::number(ReadField(DeviceField::LinkTCPPort)));
}

void TfmWiFiParams::Next()
{
    CheckStorableEdit(edtWiFiSSID, QStringLiteral("Точка доступа WiFi"), DeviceField::WiFiSSID);
    CheckStorableEdit(edtWiFiPass, QStringLiteral("Пароль WiFi"), DeviceField::WiFiPassword, true);
    {
        TDisconnectGuard Guard(Driver);
        WriteField(DeviceField::LinkOFDExchange, 1);
        WriteField(DeviceField::LinkWiFi, 1);
        WriteField(DeviceField::WiFiSSID, edtWiFiSSID->text());
        WriteField(DeviceField::WiFiPassword, edtWiFiPass->text());
        if (chkDHCP->isChecked()) {
            WriteField(DeviceField::WiFiStatic, 0);
        } else {
            WriteField(DeviceField::WiFiStatic, 1);
            WriteField(DeviceField::WiFiAddress, AddressText(FAddresses.ipStatic));
            WriteField(DeviceField::WiFiMask, AddressText(FAddresses.ipMask));
            WriteField(DeviceField::WiFiGateway, AddressText(FAddresses.ipGateway));
            WriteField(DeviceField::WiFiDNS, AddressText(FAddresses.ipDNS));
        }
        WriteField(DeviceField::LinkRNDIS, 0);
        WriteField(DeviceField::LinkTCPPort, PortFromText(edtTCPPort->text()));
    }
    // The LAN check reads only the wired address table, so a WiFi link is proved by the
    // exchange with the ОФД that the next page shows.
    Controller().NextPageClass = &TfmOFDExchangeState::staticMetaObject;
    ShowInfoBox(QStringLiteral("Настройки WiFi успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

void TfmWiFiParams::UpdateControls()
{
    FAddresses.SetEnabled(!chkDHCP->isChecked());
}
