#include "pages/fmuCheckStatusBeforeCloseFN.h"

TfmCheckStatusBeforeCloseFN::TfmCheckStatusBeforeCloseFN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmCheckStatusBeforeCloseFN"));
    setWindowTitle(QStringLiteral("Проверка состояния отправки сообщений"));
}
