#include "pages/fmuCheckEthernet.h"

TfmCheckEthernet::TfmCheckEthernet(QWidget *AParent) : TLanCheckPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckEthernet"));
    setWindowTitle(QStringLiteral("Проверка связи по Ethernet"));
}
