#include "pages/fmuEthernetParams.h"

TfmEthernetParams::TfmEthernetParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmEthernetParams"));
    setWindowTitle(QStringLiteral("Параметры Ethernet"));
}
