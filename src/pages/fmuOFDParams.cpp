#include "pages/fmuOFDParams.h"

TfmOFDParams::TfmOFDParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOFDParams"));
    setWindowTitle(QStringLiteral("Настройки ОФД"));
}
