#include "pages/fmuSelectWorkType.h"

TfmSelectWorkType::TfmSelectWorkType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectWorkType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
}
