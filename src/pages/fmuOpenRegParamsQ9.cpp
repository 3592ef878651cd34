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
        throw Exception(QStringLiteral("Не найден параметр \"") + ParamFileAttr::ReasonCode + u'"');
    }
    // What the register or the report files cannot hold stops here, before the registration.
    // A text longer than the register's field stops here too, naming the field and its length. The
    // ИНН and the РНМ are checked by their own rules; the cashier's ИНН goes as a tag of 12 digits.
    namespace Attr = ParamFileAttr;
    const QString Cashier = Attr::CashierPost + QStringLiteral(", ") + Attr::CashierName;
    constexpr TStrField CashierINN{0, 0, 0, false, 12};
    const struct
    {
        QStringView Name;
        const QString *Text;
        TStrField Field;
    } Texts[] = {
        {Attr::User, &Params.User, DeviceField::User},
        {Attr::Address, &Params.Address, DeviceField::Address},
        {Attr::INN, &Params.INN, DeviceField::INN},
        {Attr::RNM, &Params.RNM, DeviceField::RNM},
        {Attr::CashierINN, &Params.CashierINN, CashierINN},
        {Cashier, &Params.Cashier, DeviceField::Cashier},
        {Attr::AutomatNumber, &Params.AutomatNumber, DeviceField::AutomatNumber},
        {Attr::PayPlace, &Params.PayPlace, DeviceField::PayPlace},
        {Attr::OFDName, &Params.OFDName, DeviceField::OFDName},
        {Attr::OFDINN, &Params.OFDINN, DeviceField::OFDINN},
        {Attr::OFDServer, &Params.OFDServer, DeviceField::OFDServer},
        {Attr::SenderEmail, &Params.SenderEmail, DeviceField::SenderEmail},
        {Attr::TaxOfficeURL, &Params.TaxOfficeURL, DeviceField::TaxOfficeURL},
    };
    for (const auto &[Name, Text, Field] : Texts) {
        CheckStorableText(Name.toString(), *Text);
        CheckFieldLength(Name.toString(), *Text, Field);
    }
    // The taxpayer numbers the register checks, as the pages check them: the ОФД's (none only
    // for an autonomous register) and the cashier's, when given.
    const QString OFDINN = TrimText(Params.OFDINN);
    if (!OFDINN.isEmpty() || !IsWorkModeAutonomous(Params.WorkMode))
        CheckOrganisationINN(Attr::OFDINN.toString(), OFDINN);
    if (const QString CashierINN = TrimText(Params.CashierINN); !CashierINN.isEmpty())
        CheckPersonINN(Attr::CashierINN.toString(), CashierINN);
    TDisconnectGuard Guard(Driver);
    CheckDriverResult(Driver->FNGetSerial());
    Params.FNSerial = Driver->SerialNumber();
    CheckDriverResult(Driver->ReadSerialNumber());
    Params.KKTSerial = Driver->SerialNumber();
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
