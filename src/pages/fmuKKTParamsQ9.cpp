#include "pages/fmuKKTParamsQ9.h"

TfmKKTParamsQ9::TfmKKTParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmKKTParamsQ9"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Q9)"));
}
