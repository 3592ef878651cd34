#include "pages/fmuEthernetParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckEthernet.h"

#include <QCheckBox>
#include <QLineEdit>

TfmEthernetParams::TfmEthernetParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));
    resize(DesignedWidth, DesignedHeight);

    TNetworkForm Form(this, QStringLiteral("Введите настройки сети и нажмите \"Далее\""));
    chkDHCP = Form.AddCheck("chkDHCP", QStringLiteral("Использовать DHCP"));
    chkDHCP->setChecked(true);
    FAddresses.Create(Form);
    edtTCPPort = Form.AddEdit("edtTCPPort", QStringLiteral("Порт:"));
    SetDigitsOnly(edtTCPPort);
    edtTCPPort->setText(QStringLiteral("7779"));

    connect(chkDHCP, &QCheckBox::clicked, this, &TfmEthernetParams::UpdateControls);
    UpdateControls();
}

void TfmEthernetParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    chkDHCP->setChecked(ReadTableInt(16, 1, 1) == 0);
    UpdateControls();
    FAddresses.ReadWiredTable();
    edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
}

void TfmEthernetParams::Next()
{
    TController &C = Controller();
    {
        TDisconnectGuard Guard(Driver);
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 0);
        if (chkDHCP->isChecked()) {
            WriteTableInt(16, 1, 1, 0);
            C.DHCP = true;
        } else {
            WriteTableInt(16, 1, 1, 1);
            // The DNS typed is written with the other addresses, so nothing entered is lost.
            FAddresses.WriteWiredTable();
            C.DHCP = false;
            C.IP = FAddresses.ipStatic->Text();
            C.TCPPort = PortFromText(edtTCPPort->text());
        }
        WriteTableInt(21, 1, 4, PortFromText(edtTCPPort->text()));
        WriteTableInt(21, 1, 9, 0);
    }
    C.NextPageClass = &TfmCheckEthernet::staticMetaObject;
    ShowInfoBox(QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}

void TfmEthernetParams::UpdateControls()
{
    FAddresses.SetEnabled(!chkDHCP->isChecked());
}
