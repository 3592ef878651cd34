#include "pages/fmuWorkMode.h"

TfmWorkMode::TfmWorkMode(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(QStringLiteral("Тип налогообложения и режим работы ККТ"));
}
