#include "pages/fmuUserParams.h"

TfmUserParams::TfmUserParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmUserParams"));
    setWindowTitle(QStringLiteral("Настройки места установки ККТ"));
}
