#include "pages/fmuRNDISParams.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckRNDIS.h"

#include <QLineEdit>

TfmRNDISParams::TfmRNDISParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));
    resize(DesignedWidth, DesignedHeight);

    TNetworkForm Form(this, QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB "
                                           "кабеля и нажмите \"Далее\""));
    FAddresses.Create(Form);
    edtTCPPort = Form.AddEdit("edtTCPPort", QStringLiteral("Порт:"));
    SetDigitsOnly(edtTCPPort);
    edtTCPPort->setText(QStringLiteral("7779"));
}

void TfmRNDISParams::FormShow()
{
    {
        TDisconnectGuard Guard(Driver);
        FAddresses.ReadWiredTable();
        edtTCPPort->setText(QString::number(ReadTableInt(21, 1, 4)));
    }
    FAddresses.ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    TController &C = Controller();
    {
        TDisconnectGuard Guard(Driver);
        WriteTableInt(21, 1, 3, 1);
        WriteTableInt(21, 1, 6, 0);
        WriteTableInt(16, 1, 1, 1);
        // The DNS typed is written with the other addresses, so nothing entered is lost.
        FAddresses.WriteWiredTable();
        WriteTableInt(21, 1, 4, PortFromText(edtTCPPort->text()));
        WriteTableInt(21, 1, 9, 1);
        C.IP = FAddresses.ipStatic->Text();
        C.TCPPort = PortFromText(edtTCPPort->text());
    }
    C.NextPageClass = &TfmCheckRNDIS::staticMetaObject;
    ShowInfoBox(QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""));
}
