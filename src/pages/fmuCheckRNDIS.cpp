#include "pages/fmuCheckRNDIS.h"

TfmCheckRNDIS::TfmCheckRNDIS(QWidget *AParent) : TLanCheckPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckRNDIS"));
    setWindowTitle(QStringLiteral("Проверка связи по RNDIS"));
}
