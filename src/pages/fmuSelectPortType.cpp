#include "pages/fmuSelectPortType.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuSearchDevice.h"
#include "pages/fmuTCPParams.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int ListTop = 40;
}

TfmSelectPortType::TfmSelectPortType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ККТ"));
    resize(DesignedWidth, DesignedHeight);

    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems({QStringLiteral("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")});

    lblPassword = new QLabel(QStringLiteral("Пароль системного администратора:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->adjustSize();

    // The password is a secret: shown masked, never in the clear.
    edtSysAdminPassword = new QLineEdit(this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setEchoMode(QLineEdit::Password);
    SetDigitsOnly(edtSysAdminPassword);
    edtSysAdminPassword->resize(121, edtSysAdminPassword->sizeHint().height());

    FormResize();
}

void TfmSelectPortType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
    edtSysAdminPassword->setText(QString::number(Driver->SysAdminPassword()));
}

void TfmSelectPortType::Next()
{
    const QString Text = edtSysAdminPassword->text();
    if (Text.isEmpty())
        throw Exception(QStringLiteral("Введите пароль системного администратора"));
    bool Ok = false;
    const int Password = Text.toInt(&Ok);
    // The message never repeats the secret.
    if (!Ok)
        throw Exception(QStringLiteral("Пароль системного администратора должен быть числом "
                                       "от 0 до 2147483647"));
    SetAdminPassword(*Driver, Password);

    if (listBox->SelectedIndex() != 0) {
        Controller().IsComConnection = false;
        Controller().NextPageClass = &TfmTCPParams::staticMetaObject;
    } else {
        Controller().IsComConnection = true;
        Controller().NextPageClass = &TfmSearchDevice::staticMetaObject;
    }
}

void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    TParamPage::mouseDoubleClickEvent(AEvent);
    Controller().Next();
}

void TfmSelectPortType::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    FormResize();
}

void TfmSelectPortType::FormResize()
{
    listBox->CentreInParent(ListTop);
    const int Top = listBox->geometry().bottom() + 30;
    const int EditHeight = edtSysAdminPassword->height();
    lblPassword->move(listBox->x(), Top + (EditHeight - lblPassword->height()) / 2);
    edtSysAdminPassword->move(lblPassword->geometry().right() + 1 + 10, Top);
}
