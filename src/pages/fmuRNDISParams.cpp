#include "pages/fmuRNDISParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckRNDIS.h"

#include <QLineEdit>

TfmRNDISParams::TfmRNDISParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));

    TPageForm Form(this, NetworkFieldWidth);
    Form.AddHint(QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB "
                                "кабеля и нажмите \"Далее\""));
    FAddresses.Create(Form);
    edtTCPPort = Form.AddPortEdit(QStringLiteral("7779"));
}

void TfmRNDISParams::FormShow()
{
    {
        TDisconnectGuard Guard(Driver);
        FAddresses.ReadWiredTable();
        edtTCPPort->setText(QString::number(ReadField(DeviceField::LinkTCPPort)));
    }
    FAddresses.ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    TController &C = Controller();
    {
        TDisconnectGuard Guard(Driver);
        WriteField(DeviceField::LinkOFDExchange, 1);
        WriteField(DeviceField::LinkWiFi, 0);
        WriteField(DeviceField::WiredStatic, 1);
        // The DNS typed is written with the other addresses, so nothing entered is lost.
        FAddresses.WriteWiredTable();
        WriteField(DeviceField::LinkTCPPort, PortFromText(edtTCPPort->text()));
        WriteField(DeviceField::LinkRNDIS, 1);
        C.IP = FAddresses.ipStatic->Text();
        C.TCPPort = PortFromText(edtTCPPort->text());
    }
    C.NextPageClass = &TfmCheckRNDIS::staticMetaObject;
    ShowInfoBox(QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}
