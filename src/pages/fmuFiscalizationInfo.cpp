#include "pages/fmuFiscalizationInfo.h"

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFiscalizationInfo"));
    setWindowTitle(QStringLiteral("Печать чека о фискализации"));
}
