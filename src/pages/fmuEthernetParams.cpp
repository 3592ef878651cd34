#include "pages/fmuEthernetParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckEthernet.h"

#include <QCheckBox>
#include <QLineEdit>

TfmEthernetParams::TfmEthernetParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));

    TPageForm Form(this, NetworkFieldWidth);
    Form.AddHint(QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
    chkDHCP = Form.AddCheck("chkDHCP", QStringLiteral("Использовать DHCP"));
    chkDHCP->setChecked(true);
    FAddresses.Create(Form);
    edtTCPPort = Form.AddPortEdit(QStringLiteral("7779"));

    ConnectHandler(chkDHCP, &QCheckBox::clicked, this, &TfmEthernetParams::UpdateControls);
    UpdateControls();
}

void TfmEthernetParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    chkDHCP->setChecked(ReadField(DeviceField::WiredStatic) == 0);
    UpdateControls();
    FAddresses.ReadWiredTable();
    edtTCPPort->setText(QString::number(ReadField(DeviceField::LinkTCPPort)));
}

void TfmEthernetParams::Next()
{
    TController &C = Controller();
    {
        TDisconnectGuard Guard(Driver);
        WriteField(DeviceField::LinkOFDExchange, 1);
        WriteField(DeviceField::LinkWiFi, 0);
        if (chkDHCP->isChecked()) {
            WriteField(DeviceField::WiredStatic, 0);
            C.DHCP = true;
        } else {
            WriteField(DeviceField::WiredStatic, 1);
            // The DNS typed is written with the other addresses, so nothing entered is lost.
            FAddresses.WriteWiredTable();
            C.DHCP = false;
            C.IP = FAddresses.ipStatic->Text();
            C.TCPPort = PortFromText(edtTCPPort->text());
        }
        WriteField(DeviceField::LinkTCPPort, PortFromText(edtTCPPort->text()));
        WriteField(DeviceField::LinkRNDIS, 0);
    }
    C.NextPageClass = &TfmCheckEthernet::staticMetaObject;
    ShowInfoBox(QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

void TfmEthernetParams::UpdateControls()
{
    FAddresses.SetEnabled(!chkDHCP->isChecked());
}
