#include "pages/fmuEnterSerial.h"

TfmEnterSerial::TfmEnterSerial(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmEnterSerial"));
    setWindowTitle(QStringLiteral("Введите заводской номер"));
}
