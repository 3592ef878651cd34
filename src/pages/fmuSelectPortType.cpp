#include "pages/fmuSelectPortType.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuTCPParams.h"

#include <QLabel>
#include <QLineEdit>

TfmSelectPortType::TfmSelectPortType(QWidget *AParent)
    : TChoicePage({QStringLiteral("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")}, 40, AParent)
{
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ККТ"));

    lblPassword = new QLabel(QStringLiteral("Пароль системного администратора:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->adjustSize();

    // The password is a secret: shown masked, never in the clear.
    edtSysAdminPassword = new QLineEdit(this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setEchoMode(QLineEdit::Password);
    SetDigitsOnly(edtSysAdminPassword);
    edtSysAdminPassword->resize(121, edtSysAdminPassword->sizeHint().height());

    PlaceControls();
}

void TfmSelectPortType::FormShow()
{
    TChoicePage::FormShow();
    edtSysAdminPassword->setText(QString::number(Driver->SysAdminPassword()));
}

void TfmSelectPortType::Next()
{
    const QString Text = edtSysAdminPassword->text();
    if (Text.isEmpty())
        throw Exception(QStringLiteral("Введите пароль системного администратора"));
    const std::optional<int> Password = NumberOf(Text);
    // The message never repeats the secret.
    if (!Password)
        throw Exception(QStringLiteral("Пароль системного администратора должен быть числом "
                                       "от 0 до 2147483647"));
    SetAdminPassword(*Driver, *Password);

    if (SelectedIndex() != 0) {
        Controller().IsComConnection = false;
        Controller().NextPageClass = &TfmTCPParams::staticMetaObject;
    } else {
        Controller().IsComConnection = true;
        Controller().NextPageClass = &TfmSearchDevice::staticMetaObject;
    }
}

void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    TChoicePage::mouseDoubleClickEvent(AEvent);
    CallHandler([] { Controller().Next(); });
}

void TfmSelectPortType::PlaceControls()
{
    const int Top = listBox->geometry().bottom() + 30;
    const int EditHeight = edtSysAdminPassword->height();
    lblPassword->move(listBox->x(), Top + (EditHeight - lblPassword->height()) / 2);
    edtSysAdminPassword->move(lblPassword->geometry().right() + 1 + 10, Top);
}
