#include "pages/fmuSelectPortType.h"

TfmSelectPortType::TfmSelectPortType(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSelectPortType"));
    setWindowTitle(QStringLiteral("Выберите тип подключения к ККТ"));
}
