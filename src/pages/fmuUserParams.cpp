#include "pages/fmuUserParams.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuINN.h"
#include "registration/RegCodes.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int LabelLeft = 20;
constexpr int LabelWidth = 220;
constexpr int EditLeft = 250;
constexpr int EditWidth = 460;
constexpr int RowTop = 48;
constexpr int RowStep = 34;

// The value shown: the one already stored, else the register's.
template <typename TRead>
QString StoredOr(const QString &AStored, TRead ARead)
{
    return AStored.isEmpty() ? ARead() : AStored;
}

void RequireValue(const QLineEdit *AEdit, const QString &AName)
{
    if (AEdit->text().isEmpty())
        throw Exception(QStringLiteral("Введите значение \"") + AName + QStringLiteral("\"!"));
}
} // namespace

TfmUserParams::TfmUserParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));

    auto *lblHint = new QLabel(QStringLiteral("Укажите нужные настройки и нажмите  \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(LabelLeft, 12, 690, 20);

    int Row = 0;
    auto AddEdit = [this, &Row](const char *AName, const QString &ALabel, int AMaxLength) {
        const int Top = RowTop + Row * RowStep;
        auto *Label = new QLabel(ALabel, this);
        Label->setGeometry(LabelLeft, Top, LabelWidth, 22);
        auto *Edit = new QLineEdit(this);
        Edit->setObjectName(QLatin1String(AName));
        if (AMaxLength > 0)
            Edit->setMaxLength(AMaxLength);
        Edit->setGeometry(EditLeft, Top, EditWidth, 22);
        Label->setBuddy(Edit);
        ++Row;
        return Edit;
    };
    edtUser = AddEdit("edtUser", QStringLiteral("Наименование организации:"), 0);
    edtOperator = AddEdit("edtOperator", QStringLiteral("Имя оператора:"), 0);
    edtAddress = AddEdit("edtAddress", QStringLiteral("Адрес организации:"), 0);
    edtPaymentPlace = AddEdit("edtPaymentPlace", QStringLiteral("Место расчетов (ФФД 1.05):"), 256);
    edtSenderEmail = AddEdit("edtSenderEmail", QStringLiteral("E-mail отправителя (ФФД 1.05):"), 64);
}

void TfmUserParams::FormShow()
{
    TDisconnectGuard Guard(Driver);
    const TRegParams &P = Controller().RegParams;
    // Read into locals first, so that a failed read leaves the edits as they were.
    const QString User = StoredOr(P.User, [] { return ReadTableStr(18, 1, 7); });
    const QString Cashier = StoredOr(P.Cashier, [] { return ReadTableStr(18, 1, 8); });
    const QString Address = StoredOr(P.Address, [] { return ReadTableStr(18, 1, 9); });
    const QString PayPlace = StoredOr(P.PayPlace, [] { return ReadTableStrOpt(18, 1, 14); });
    const QString SenderEmail = StoredOr(P.SenderEmail, [] { return ReadTableStrOpt(18, 1, 15); });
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
    CheckStorableEdit(edtUser, QStringLiteral("Наименование организации"));
    CheckStorableEdit(edtOperator, QStringLiteral("Имя оператора"));
    CheckStorableEdit(edtAddress, QStringLiteral("Адрес организации"));
    CheckStorableEdit(edtPaymentPlace, QStringLiteral("Место расчетов"));
    CheckStorableEdit(edtSenderEmail, QStringLiteral("E-mail отправителя"));
    P.User = edtUser->text();
    P.Cashier = edtOperator->text();
    P.Address = edtAddress->text();
    P.PayPlace = edtPaymentPlace->text();
    P.SenderEmail = edtSenderEmail->text();
    Controller().NextPageClass = &TfmINN::staticMetaObject;
}
