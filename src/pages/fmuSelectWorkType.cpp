#include "pages/fmuSelectWorkType.h"

#include "core/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuCheckStatusBeforeCloseFN.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuSelectClientType.h"

#include <QLabel>

namespace {
constexpr int DeviceTop = 10;
constexpr int ListTop = 50;
// Model parameter whose value above 0 means the register has the ОФД table.
constexpr int OFDTableParam = 73;

const QStringList &BaseItems()
{
    static const QStringList Items = {
        QStringLiteral("Фискализация новой ККТ"),
        QStringLiteral("Модернизация и фискализация старой ККТ без замены ФН"),
        QStringLiteral("Модернизация и фискализация старой ККТ с заменой ФН"),
        QStringLiteral("Закрытие архива ФН"),
    };
    return Items;
}
} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
    resize(DesignedWidth, DesignedHeight);

    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setFont(BoldArial(16));

    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems(BaseItems());
    FormResize();
}

void TfmSelectWorkType::FormShow()
{
    TDisconnectGuard Guard;
    Controller().ClearRegParams();
    listBox->SetItems(BaseItems());
    FormResize();

    Driver->SetModelParamNumber(OFDTableParam);
    CheckDriverResult(Driver->ReadModelParamValue());
    Controller().RegParams.OFDEnabled = false;
    if (Driver->ModelParamValue().toInt() > 0) {
        listBox->SetItems(BaseItems() + QStringList{QStringLiteral("Настройка связи с ОФД")});
        Controller().RegParams.OFDEnabled = true;
        FormResize();
    }
    listBox->setCurrentRow(0);
    listBox->setFocus();
    lblDevice->setText(Controller().KKTName + QStringLiteral(", зав. номер ") + Controller().KKTSN);
}

void TfmSelectWorkType::Next()
{
    TController &C = Controller();
    C.IsOFDSettingMode = false;
    const TParamPageClass AfterReregistration =
        C.Q9Mode ? &TfmKKTParamsQ9::staticMetaObject : &TfmSelectClientType::staticMetaObject;
    switch (listBox->SelectedIndex()) {
    case 0:
        C.RegParams.FirstTime = true;
        C.NextPageClass = &TfmEnterSerial::staticMetaObject;
        break;
    case 1:
        C.RegParams.FirstTime = false;
        C.RegParams.NewFN = false;
        C.NextPageClass = AfterReregistration;
        break;
    case 2:
        C.RegParams.FirstTime = false;
        C.RegParams.NewFN = true;
        C.NextPageClass = AfterReregistration;
        break;
    case 3:
        C.NextPageClass = &TfmCheckStatusBeforeCloseFN::staticMetaObject;
        break;
    case 4:
        C.IsOFDSettingMode = true;
        C.NextPageClass = &TfmOFDParams::staticMetaObject;
        break;
    default:
        // Nothing chosen: the wizard stays on the page.
        break;
    }
}

void TfmSelectWorkType::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    FormResize();
}

void TfmSelectWorkType::FormResize()
{
    listBox->CentreInParent(ListTop);
    lblDevice->setGeometry(listBox->x(), DeviceTop, qMax(0, width() - listBox->x() - 8), 26);
}
