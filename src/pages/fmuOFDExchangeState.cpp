#include "pages/fmuOFDExchangeState.h"

TfmOFDExchangeState::TfmOFDExchangeState(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOFDExchangeState"));
    setWindowTitle(QStringLiteral("Проверка отправки данных в ОФД"));
}
