#include "pages/fmuFinalMessage.h"

TfmFinalMessage::TfmFinalMessage(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFinalMessage"));
    setWindowTitle(QStringLiteral("Завершение"));
}
