#include "pages/fmuINN.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuWorkMode.h"
#include "registration/RegCodes.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int LegalINNLength = 10;
constexpr int PersonINNLength = 12;
constexpr int RNMLength = 20;
constexpr int RNMDigits = 16;

// Shows a register value whole: the length limit is for what the user types, and a
// value longer than the limit must not be cut.
void ShowRegisterValue(QLineEdit *AEdit, const QString &AValue)
{
    if (AValue.size() > AEdit->maxLength())
        AEdit->setMaxLength(int(AValue.size()));
    AEdit->setText(AValue);
}
} // namespace

TfmINN::TfmINN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(QStringLiteral("Введите ИНН и РНМ ККТ"));

    auto *lblHint = new QLabel(QStringLiteral("Нажмите \"Далее\" для продолжения"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(20, 12, 690, 20);

    auto *lblINN = new QLabel(QStringLiteral("ИНН:"), this);
    lblINN->setGeometry(20, 52, 60, 22);
    edtINN = new QLineEdit(this);
    edtINN->setObjectName(QStringLiteral("edtINN"));
    edtINN->setMaxLength(LegalINNLength);
    edtINN->setGeometry(90, 52, 220, 22);
    SetDigitsOnly(edtINN);
    lblINN->setBuddy(edtINN);

    auto *lblRNM = new QLabel(QStringLiteral("РНМ:"), this);
    lblRNM->setGeometry(20, 88, 60, 22);
    edtRNM = new QLineEdit(this);
    edtRNM->setObjectName(QStringLiteral("edtRNM"));
    edtRNM->setMaxLength(RNMLength);
    edtRNM->setGeometry(90, 88, 220, 22);
    SetDigitsOnly(edtRNM);
    lblRNM->setBuddy(edtRNM);

    lblInfo = new QLabel(QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    QPalette Warning = lblInfo->palette();
    Warning.setColor(QPalette::WindowText, Qt::red);
    lblInfo->setPalette(Warning);
    lblInfo->setGeometry(20, 128, 690, 36);
    lblInfo->hide();
}

void TfmINN::FormShow()
{
    const TRegParams &P = Controller().RegParams;
    const bool Editable = P.FirstTime || P.NewFN;
    lblInfo->setVisible(!P.FirstTime && !P.NewFN);
    SetEditEnabled(edtINN, Editable);
    SetEditEnabled(edtRNM, Editable);
    edtINN->clear();
    edtRNM->clear();
    edtINN->setMaxLength(Controller().Yur ? LegalINNLength : PersonINNLength);
    edtRNM->setMaxLength(RNMLength);
    if (!P.FirstTime) {
        TDisconnectGuard Guard(Driver);
        const QString INN = TrimText(ReadTableStr(18, 1, 2));
        const QString RNM = TrimText(ReadTableStr(18, 1, 3));
        ShowRegisterValue(edtINN, INN);
        ShowRegisterValue(edtRNM, RNM);
    }
    if (edtINN->isEnabled()) {
        edtINN->setFocus();
        edtINN->deselect();
        edtINN->setCursorPosition(0);
    }
}

void TfmINN::Next()
{
    if (!IsValidINN(edtINN->text()))
        throw Exception(QStringLiteral("Введен некорректный ИНН!"));
    if (edtRNM->text().isEmpty())
        throw Exception(QStringLiteral("Введите РНМ!"));
    CheckRNM();
    TRegParams &P = Controller().RegParams;
    P.INN = edtINN->text();
    P.RNM = edtRNM->text();
    Controller().NextPageClass = &TfmWorkMode::staticMetaObject;
}

void TfmINN::CheckRNM()
{
    const QString RNM = edtRNM->text();
    if (RNM.size() != RNMDigits)
        throw Exception(QStringLiteral("Введен некорректный РНМ: он состоит из 16 цифр (10 цифр порядкового номера "
                                       "и 6 цифр контрольного значения), введено цифр: ")
                        + QString::number(RNM.size()));
    // The check value depends on the serial number the register holds.
    QString Serial;
    {
        TDisconnectGuard Guard(Driver);
        CheckDriverResult(Driver->ReadSerialNumber());
        Serial = TrimText(Driver->SerialNumber());
    }
    if (Serial.count(u'0') == Serial.size())
        throw Exception(QStringLiteral("Заводской номер ККТ не введен или ККТ не перезагружена после его ввода: "
                                       "РНМ проверить нельзя"));
    if (!IsValidRNM(RNM, edtINN->text(), Serial))
        throw Exception(QStringLiteral("Введен некорректный РНМ: его контрольное значение не соответствует ИНН ")
                        + edtINN->text() + QStringLiteral(" и заводскому номеру ККТ ") + Serial);
}
