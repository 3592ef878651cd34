#include "pages/fmuSelectNetType.h"

TfmSelectNetType::TfmSelectNetType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectNetType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ОФД"));
}
