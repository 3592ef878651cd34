#include "pages/fmuConnectDevice.h"

TfmConnectDevice::TfmConnectDevice(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmConnectDevice"));
    setWindowTitle(QStringLiteral("Подключите устройство"));
}
