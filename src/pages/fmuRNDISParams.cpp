#include "pages/fmuRNDISParams.h"

TfmRNDISParams::TfmRNDISParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmRNDISParams"));
    setWindowTitle(QStringLiteral("Настройки подключения RNDIS"));
}
