#include "pages/fmuFiscalizationBefore.h"

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));
}
