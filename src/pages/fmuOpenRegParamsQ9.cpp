#include "pages/fmuOpenRegParamsQ9.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/ParamFileReader.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationBefore.h"
#include "registration/RegCodes.h"

#include <QLabel>

TfmOpenRegParamsQ9::TfmOpenRegParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsQ9"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Q9)"));

    auto *lblHint = new QLabel(QStringLiteral("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setFont(BoldArial(16));
    lblHint->setGeometry(20, 30, 690, 30);
}

void TfmOpenRegParamsQ9::Next()
{
    const QString FileName = ChooseFileToOpen(QStringLiteral("Открыть файл с параметрами"), TextFileKind);
    if (FileName.isEmpty())
        return;
    TRegParams &Params = Controller().RegParams;
    ReadRegParamsFile(Params, FileName);
    if (!Params.FirstTime && FFDHasChangeReasons(Params.FFD)) {
        // These formats take the set of reasons in place of the one code.
        if (ChosenBits(Params.ChangeReasons) == 0)
            throw Exception(QStringLiteral("Не найден параметр \"") + ChangeReasonsFileWord.toString() + u'"');
        const QString Problem = ChangeReasonsProblem(Params);
        if (!Problem.isEmpty())
            throw Exception(Problem);
    } else if (!Params.FirstTime && !Params.NewFN && Params.ReasonCode < 0) {
        throw Exception(QStringLiteral("Не найден параметр \"Код причины перерегистрации\""));
    }
    // What the register or the report files cannot hold stops here, before the registration.
    // A text longer than the register's field stops here too, naming the field and its length. The
    // ИНН and the РНМ are checked by their own rules; the cashier's ИНН goes as a tag of 12 digits.
    constexpr TStrField CashierINN{0, 0, 0, false, 12};
    const struct
    {
        const char16_t *Name;
        const QString *Text;
        TStrField Field;
    } Texts[] = {
        {u"наименование пользователя", &Params.User, DeviceField::User},
        {u"Адрес", &Params.Address, DeviceField::Address},
        {u"ИНН пользователя", &Params.INN, DeviceField::INN},
        {u"рег. номер ККТ", &Params.RNM, DeviceField::RNM},
        {u"Кассир (ИНН)", &Params.CashierINN, CashierINN},
        {u"Кассир (Должность), Кассир (ФИО)", &Params.Cashier, DeviceField::Cashier},
        {u"Номер автомата", &Params.AutomatNumber, DeviceField::AutomatNumber},
        {u"место расчетов", &Params.PayPlace, DeviceField::PayPlace},
        {u"наименование ОФД", &Params.OFDName, DeviceField::OFDName},
        {u"ИНН ОФД", &Params.OFDINN, DeviceField::OFDINN},
        {u"Сервер ОФД", &Params.OFDServer, DeviceField::OFDServer},
        {u"Электронный адрес отправителя", &Params.SenderEmail, DeviceField::SenderEmail},
        {u"Адрес сайта ФНС", &Params.TaxOfficeURL, DeviceField::TaxOfficeURL},
    };
    for (const auto &[Name, Text, Field] : Texts) {
        CheckStorableText(QString::fromUtf16(Name), *Text);
        CheckFieldLength(QString::fromUtf16(Name), *Text, Field);
    }
    // The taxpayer numbers the register checks, as the pages check them: the ОФД's (none only
    // for an autonomous register) and the cashier's, when given.
    const QString OFDINN = TrimText(Params.OFDINN);
    if (!OFDINN.isEmpty() || !IsWorkModeAutonomous(Params.WorkMode))
        CheckOrganisationINN(QStringLiteral("ИНН ОФД"), OFDINN);
    if (const QString CashierINN = TrimText(Params.CashierINN); !CashierINN.isEmpty())
        CheckPersonINN(QStringLiteral("Кассир (ИНН)"), CashierINN);
    TDisconnectGuard Guard(Driver);
    CheckDriverResult(Driver->FNGetSerial());
    Params.FNSerial = Driver->SerialNumber();
    CheckDriverResult(Driver->ReadSerialNumber());
    Params.KKTSerial = Driver->SerialNumber();
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
