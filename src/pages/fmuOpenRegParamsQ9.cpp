#include "pages/fmuOpenRegParamsQ9.h"

TfmOpenRegParamsQ9::TfmOpenRegParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsQ9"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Q9)"));
}
