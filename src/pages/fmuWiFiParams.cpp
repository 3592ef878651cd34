#include "pages/fmuWiFiParams.h"

TfmWiFiParams::TfmWiFiParams(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmWiFiParams"));
    setWindowTitle(QStringLiteral("Настройки подключения WiFi"));
}
