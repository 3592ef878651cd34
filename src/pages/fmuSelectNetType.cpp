#include "pages/fmuSelectNetType.h"

#include "controller/untController.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuWiFiParams.h"

TfmSelectNetType::TfmSelectNetType(QWidget *AParent)
    : TChoicePage({QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")}, 40, AParent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
}

void TfmSelectNetType::Next()
{
    const int Index = SelectedIndex();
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
