#include "pages/fmuUserParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuINN.h"
#include "registration/RegCodes.h"

#include <QLineEdit>

TfmUserParams::TfmUserParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));

    TPageForm Form(this);
    Form.AddHint(QStringLiteral("Укажите нужные настройки и нажмите  \"Далее\""));
    edtUser = Form.AddEdit("edtUser", QStringLiteral("Наименование организации:"));
    edtOperator = Form.AddEdit("edtOperator", QStringLiteral("Имя оператора:"));
    edtAddress = Form.AddEdit("edtAddress", QStringLiteral("Адрес организации:"));
    edtPaymentPlace = Form.AddEdit("edtPaymentPlace", QStringLiteral("Место расчетов (ФФД 1.05):"), 256);
    edtSenderEmail = Form.AddEdit("edtSenderEmail", QStringLiteral("E-mail отправителя (ФФД 1.05):"), 64);
}

void TfmUserParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    const TRegParams &P = Controller().RegParams;
    // Read into locals first, so that a failed read leaves the edits as they were.
    const QString User = StoredOr(P.User, [] { return ReadField(DeviceField::User); });
    const QString Cashier = StoredOr(P.Cashier, [] { return ReadField(DeviceField::Cashier); });
    const QString Address = StoredOr(P.Address, [] { return ReadField(DeviceField::Address); });
    const QString PayPlace = StoredOr(P.PayPlace, [] { return ReadField(DeviceField::PayPlace); });
    const QString SenderEmail = StoredOr(P.SenderEmail, [] { return ReadField(DeviceField::SenderEmail); });
    edtUser->setText(User);
    edtOperator->setText(Cashier);
    edtAddress->setText(Address);
    edtPaymentPlace->setText(PayPlace);
    edtSenderEmail->setText(SenderEmail);
}

void TfmUserParams::Next()
{
    TDisconnectGuard Guard(Driver);
    RequireValue(edtUser, QStringLiteral("Наименование организации"));
    RequireValue(edtOperator, QStringLiteral("Имя оператора"));
    RequireValue(edtAddress, QStringLiteral("Адрес организации"));
    TRegParams &P = Controller().RegParams;
    if (P.FFD == FFD105 || P.FFD == FFD11 || P.FFD == FFD12) { // 1.05 and later
        RequireValue(edtPaymentPlace, QStringLiteral("Место расчетов"));
        RequireValue(edtSenderEmail, QStringLiteral("E-mail отправителя"));
    }
    CheckStorableEdit(edtUser, QStringLiteral("Наименование организации"), DeviceField::User);
    CheckStorableEdit(edtOperator, QStringLiteral("Имя оператора"), DeviceField::Cashier);
    CheckStorableEdit(edtAddress, QStringLiteral("Адрес организации"), DeviceField::Address);
    CheckStorableEdit(edtPaymentPlace, QStringLiteral("Место расчетов"), DeviceField::PayPlace);
    CheckStorableEdit(edtSenderEmail, QStringLiteral("E-mail отправителя"), DeviceField::SenderEmail);
    P.User = edtUser->text();
    P.Cashier = edtOperator->text();
    P.Address = edtAddress->text();
    P.PayPlace = edtPaymentPlace->text();
    P.SenderEmail = edtSenderEmail->text();
    Controller().NextPageClass = &TfmINN::staticMetaObject;
}
