#include "pages/fmuFFD.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuOFDParams.h"
#include "registration/RegCodes.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QLocale>

TfmFFD::TfmFFD(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(QStringLiteral("Версия ФФД"));

    TPageForm Form(this, 260);
    Form.AddHint(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""));
    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    cbbFFD->setEditable(false);
    SetItems(0);
    cbbFFD->setCurrentIndex(0);
    Form.AddRow(cbbFFD, QStringLiteral("Версия ФФД:"));
    Form.LastLabel()->setObjectName(QStringLiteral("lblFFD"));
    lblInfo = Form.AddNote("lblInfo");
    ConnectHandler(cbbFFD, &QComboBox::currentIndexChanged, this, &TfmFFD::UpdateNote);
}

void TfmFFD::SetItems(uint32_t AVersions)
{
    // Each item carries its code; for the three described items it is also their index.
    QList<int> Codes;
    for (const TCodeInfo &Info : FFDCodes)
        if (Info.Code < FFDAlwaysListed || (AVersions >> Info.Code & 1))
            Codes.append(Info.Code);
    QList<int> Current;
    for (int I = 0; I < cbbFFD->count(); ++I)
        Current.append(cbbFFD->itemData(I).toInt());
    if (Codes == Current)
        return;
    const QVariant Previous = cbbFFD->currentData();
    cbbFFD->clear();
    for (const TCodeInfo &Info : FFDCodes)
        if (Codes.contains(Info.Code))
            cbbFFD->addItem(Info.ListItem.toString(), Info.Code);
    // The version chosen before when the register offers it too, else the first item.
    cbbFFD->setCurrentIndex(qMax(0, cbbFFD->findData(Previous)));
}

void TfmFFD::FormShow()
{
    TDisconnectGuard Guard(Driver);
    const int Code = ReadFFDVersion();
    FVersions = ReadFFDVersions();
    SetItems(FVersions);
    // A code the list does not hold leaves it on its previous item.
    if (const int Index = cbbFFD->findData(Code); Index >= 0)
        cbbFFD->setCurrentIndex(Index);
    CheckDriverResult(Driver->GetECRStatus());
    lblInfo->setText(QStringLiteral("Внимание! Для фискализации ККТ с ФФД 1.05 рекомендуется прошивка от "
                                    "14.06.2017 или выше\r\nТекущая версия прошивки: ")
                     + QLocale().toString(Driver->ECRSoftDate(), QLocale::ShortFormat));
    UpdateNote();
}

void TfmFFD::UpdateNote()
{
    // A register that lists its versions gets the firmware note with ФФД 1.05 only; for the
    // others it stays as it always was.
    lblInfo->setVisible(FVersions == 0 || cbbFFD->currentData().toInt() == FFD105);
}

void TfmFFD::Next()
{
    const int Code = cbbFFD->currentData().toInt();
    // Refused here, in the register's words, rather than by the registration at the end.
    if (FVersions != 0 && !(FVersions >> Code & 1))
        throw Exception(QStringLiteral("Версия ФФД не поддерживается ККТ: ") + cbbFFD->currentText().simplified());
    Controller().RegParams.FFD = Code;
    Controller().NextPageClass = &TfmOFDParams::staticMetaObject;
}
