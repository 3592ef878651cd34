#include "pages/fmuCheckRNDIS.h"

TfmCheckRNDIS::TfmCheckRNDIS(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckRNDIS"));
    setWindowTitle(QStringLiteral("Проверка связи по RNDIS"));
}
