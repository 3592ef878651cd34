#include "pages/fmuCheckEthernet.h"

TfmCheckEthernet::TfmCheckEthernet(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckEthernet"));
    setWindowTitle(QStringLiteral("Проверка связи по Ethernet"));
}
