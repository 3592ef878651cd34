#include "pages/fmuINN.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "pages/PageForm.h"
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
constexpr int FieldWidth = 220;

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

    TPageForm Form(this, FieldWidth);
    Form.AddHint(QStringLiteral("Нажмите \"Далее\" для продолжения"));
    edtINN = Form.AddEdit("edtINN", QStringLiteral("ИНН:"), LegalINNLength);
    SetDigitsOnly(edtINN);
    edtRNM = Form.AddEdit("edtRNM", QStringLiteral("РНМ:"), RNMLength);
    SetDigitsOnly(edtRNM);

    lblInfo =
        Form.AddNote("lblInfo", QStringLiteral("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!"));
    SetTextColor(lblInfo, Qt::red);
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
        const QString INN = TrimText(ReadField(DeviceField::INN));
        const QString RNM = TrimText(ReadField(DeviceField::RNM));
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
