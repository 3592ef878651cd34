#include "pages/fmuTCPParams.h"

TfmTCPParams::TfmTCPParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmTCPParams"));
    setWindowTitle(QStringLiteral("Параметры подключения по TCP"));
}
