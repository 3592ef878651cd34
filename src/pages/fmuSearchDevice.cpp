#include "pages/fmuSearchDevice.h"

TfmSearchDevice::TfmSearchDevice(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmSearchDevice"));
    setWindowTitle(QStringLiteral("Поиск устройств"));
}
