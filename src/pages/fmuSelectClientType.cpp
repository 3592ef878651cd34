#include "pages/fmuSelectClientType.h"

TfmSelectClientType::TfmSelectClientType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
}
