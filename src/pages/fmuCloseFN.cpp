#include "pages/fmuCloseFN.h"

TfmCloseFN::TfmCloseFN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCloseFN"));
    setWindowTitle(QStringLiteral("Закрытие архива ФН"));
}
