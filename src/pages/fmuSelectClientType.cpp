#include "pages/fmuSelectClientType.h"

#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuFFD.h"

namespace {
constexpr int ListTop = 40;
}

TfmSelectClientType::TfmSelectClientType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));

    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")});
    listBox->CentreInParent(ListTop);
}

void TfmSelectClientType::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    listBox->CentreInParent(ListTop);
}

void TfmSelectClientType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectClientType::Next()
{
    const QListWidgetItem *First = listBox->item(0);
    Controller().Yur = First && First->isSelected();
    Controller().NextPageClass = &TfmFFD::staticMetaObject;
}
