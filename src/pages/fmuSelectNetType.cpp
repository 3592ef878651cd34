#include "pages/fmuSelectNetType.h"

#include "controller/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuWiFiParams.h"

namespace {
constexpr int ListTop = 40;
}

TfmSelectNetType::TfmSelectNetType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
    resize(DesignedWidth, DesignedHeight);

    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems({QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")});
    listBox->CentreInParent(ListTop);
}

void TfmSelectNetType::FormShow()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TfmSelectNetType::Next()
{
    const QList<QListWidgetItem *> Selected = listBox->selectedItems();
    const int Index = Selected.isEmpty() ? -1 : listBox->row(Selected.first());
    TController &C = Controller();
    C.NetType = Index;
    C.IsRNDIS = false;
    switch (Index) {
    case 0:
        C.NextPageClass = &TfmEthernetParams::staticMetaObject;
        break;
    case 1:
        C.NextPageClass = &TfmWiFiParams::staticMetaObject;
        break;
    case 2:
        C.NextPageClass = &TfmRNDISParams::staticMetaObject;
        C.IsRNDIS = true;
        break;
    default:
        break;
    }
}

void TfmSelectNetType::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    listBox->CentreInParent(ListTop);
}
