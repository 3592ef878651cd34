#include "pages/fmuFFD.h"

TfmFFD::TfmFFD(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFFD"));
    setWindowTitle(QStringLiteral("Версия ФФД"));
}
