#include "pages/fmuWiFiParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"
#include "pages/fmuOFDExchangeState.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int WiFiTable = 22;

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
    resize(DesignedWidth, DesignedHeight);

    TNetworkForm Form(this, QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
    edtWiFiSSID = Form.AddEdit("edtWiFiSSID", QStringLiteral("Точка доступа WiFI:"));
    edtWiFiPass = Form.AddEdit("edtWiFiPass", QStringLiteral("Пароль WiFi:"));
    edtWiFiPass->setEchoMode(QLineEdit::Password);
    chkDHCP = Form.AddCheck("chkDHCP", QStringLiteral("Использовать DHCP"));
    chkDHCP->setChecked(true);
    FAddresses.Create(Form);
    // The address itself is not edited here; it carries the register's value back unchanged.
    FAddresses.ipStatic->hide();
    FAddresses.lblStatic->hide();
    edtTCPPort = Form.AddEdit("edtTCPPort", QStringLiteral("Порт:"));
    SetDigitsOnly(edtTCPPort);
    edtTCPPort->setText(QStringLiteral("7779"));

    connect(chkDHCP, &QCheckBox::clicked, this, &TfmWiFiParams::UpdateControls);
    UpdateControls();
}

void TfmWiFiParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    edtWiFiSSID->setText(ReadTableStr(21, 1, 7));
    edtWiFiPass->setText(ReadTableStr(21, 1, 8));
    chkDHCP->setChecked(ReadTableInt(WiFiTable, 1, 1) == 0);
    UpdateControls();
    FAddresses.ipStatic->setText(ReadTableStr(WiFiTable, 1, 2));
    FAddresses.ipMask->setText(ReadTableStr(WiFiTable, 1, 3));
    FAddresses.ipGateway->setText(ReadTableStr(WiFiTable, 1, 4));
    FAddresses.ipDNS->setText(ReadTableStr(WiFiTable, 1, 5));
    edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

void TfmWiFiParams::Next()
{
    CheckStorableEdit(edtWiFiSSID, QStringLiteral("Точка доступа WiFi"));
    CheckStorableEdit(edtWiFiPass, QStringLiteral("Пароль WiFi"), true);
    {
        TDisconnectGuard Guard(Driver);
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 1);
        WriteTableStr(21, 1, 7, edtWiFiSSID->text());
        WriteTableStr(21, 1, 8, edtWiFiPass->text());
        if (chkDHCP->isChecked()) {
            WriteTableInt(WiFiTable, 1, 1, 0);
        } else {
            WriteTableInt(WiFiTable, 1, 1, 1);
            WriteTableStr(WiFiTable, 1, 2, AddressText(FAddresses.ipStatic));
            WriteTableStr(WiFiTable, 1, 3, AddressText(FAddresses.ipMask));
            WriteTableStr(WiFiTable, 1, 4, AddressText(FAddresses.ipGateway));
            WriteTableStr(WiFiTable, 1, 5, AddressText(FAddresses.ipDNS));
        }
        WriteTableInt(21, 1, 9, 0);
        WriteTableInt(21, 1, 4, PortFromText(edtTCPPort->text()));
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
