#include "pages/fmuFFD.h"

#include "core/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuOFDParams.h"
#include "registration/RegCodes.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QStringList>

TfmFFD::TfmFFD(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(QStringLiteral("Версия ФФД"));

    auto *lblHint = new QLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(20, 12, 690, 20);

    auto *lblFFD = new QLabel(QStringLiteral("Версия ФФД:"), this);
    lblFFD->setObjectName(QStringLiteral("lblFFD"));
    lblFFD->setGeometry(20, 52, 120, 22);

    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    cbbFFD->setEditable(false);
    SetItems(0);
    cbbFFD->setCurrentIndex(0);
    cbbFFD->setGeometry(150, 50, 260, 24);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setGeometry(20, 96, 690, 60);
}

void TfmFFD::SetItems(uint32_t AVersions)
{
    // The item index is the code, so the list is a run of codes from 0.
    QStringList Items;
    for (const TCodeInfo &Info : FFDCodes) {
        if (Info.Code >= FFDAlwaysListed && !(AVersions >> Info.Code & 1))
            break;
        Items.append(Info.ListItem.toString());
    }
    QStringList Current;
    for (int I = 0; I < cbbFFD->count(); ++I)
        Current.append(cbbFFD->itemText(I));
    if (Items == Current)
        return;
    const int Previous = cbbFFD->currentIndex();
    cbbFFD->clear();
    cbbFFD->addItems(Items);
    cbbFFD->setCurrentIndex(Previous >= 0 && Previous < cbbFFD->count() ? Previous : 0);
}

void TfmFFD::FormShow()
{
    TDisconnectGuard Guard;
    const int Code = ReadFFDVersion();
    SetItems(ReadFFDVersions());
    if (Code >= 0 && Code < cbbFFD->count())
        cbbFFD->setCurrentIndex(Code);
    CheckDriverResult(Driver->GetECRStatus());
    lblInfo->setText(QStringLiteral("Внимание! Для фискализации ККТ с ФФД 1.05 рекомендуется прошивка от "
                                    "14.06.2017 или выше\r\nТекущая версия прошивки: ")
                     + QLocale().toString(Driver->ECRSoftDate(), QLocale::ShortFormat));
}

void TfmFFD::Next()
{
    Controller().RegParams.FFD = cbbFFD->currentIndex();
    Controller().NextPageClass = &TfmOFDParams::staticMetaObject;
}
