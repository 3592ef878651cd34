#include "pages/fmuTCPParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "core/WaitCursor.h"
#include "pages/IPAddressEdit.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuSelectWorkType.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmTCPParams::TfmTCPParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));

    TPageForm Form(this, 250);
    edtIP = Form.AddAddress("edtIP", QStringLiteral("IP адрес:"));
    lblIP = Form.LastLabel();
    lblIP->setObjectName(QStringLiteral("lblIP"));
    edtTCPPort = Form.AddPortEdit();
    lblTCPPort = Form.LastLabel();
    lblTCPPort->setObjectName(QStringLiteral("lblTCPPort"));

    btnCheckConnection = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheckConnection->setObjectName(QStringLiteral("btnCheckConnection"));
    btnCheckConnection->setAutoDefault(false);
    Form.AddRow(btnCheckConnection, QString());
    btnCheckConnection->setMinimumHeight(30);
    ConnectHandler(btnCheckConnection, &QPushButton::clicked, this, &TfmTCPParams::btnCheckConnectionClick);

    lblInfo = Form.AddNote("lblInfo");
    QFont InfoFont(QStringLiteral("Arial"), 10);
    InfoFont.setBold(true);
    lblInfo->setFont(InfoFont);
}

void TfmTCPParams::FormShow()
{
    Controller().EnableNext(false);
    edtIP->SetText(Driver->ComputerName());
    edtTCPPort->setText(QString::number(Driver->TCPPort()));
    edtIP->setFocus();
}

void TfmTCPParams::btnCheckConnectionClick()
{
    // The link is closed at the end also when a step fails.
    TDisconnectGuard Guard(Driver);
    const int Port = TCPPortFromText(edtTCPPort->text());

    TWaitCursor Wait;
    SetTCPConnection(*Driver, edtIP->Text(), Port);
    const int Status = Driver->GetECRStatus();
    if (Status == OrmelResultPortBusy) {
        // The register serves one session at a time, and another program has it.
        lblInfo->setText(QStringLiteral("%1:%2 — занят другой программой\r\n"
                                        "Закройте программу, которая работает с ККТ, и проверьте связь снова")
                             .arg(edtIP->Text())
                             .arg(Port));
        Controller().EnableNext(false);
        return;
    }
    if (Status != 0) {
        lblInfo->setText(QStringLiteral("Нет связи с устройством"));
        Controller().EnableNext(false);
        return;
    }
    CheckDriverResult(Driver->ReadSerialNumber());
    // The model's description comes with the device metrics; neither the status nor the serial
    // number fills it, and without it the page would report a device without a name.
    CheckDriverResult(Driver->GetDeviceMetrics());
    const QString SerialNumber = TrimText(Driver->SerialNumber());
    const QString Description = TrimText(Driver->UDescription());
    lblInfo->setText(QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                         .arg(Description, SerialNumber));
    Controller().KKTName = Description;
    Controller().KKTSN = SerialNumber;
    Controller().EnableNext(true);
    // Enter goes on now, as after the other checks that succeeded.
    Controller().FocusNext();
}

void TfmTCPParams::Next()
{
    Controller().NextPageClass = &TfmSelectWorkType::staticMetaObject;
}

void TfmTCPParams::Prev()
{
    Controller().EnableNext(true);
}
