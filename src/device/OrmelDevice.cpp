#include "device/OrmelDevice.h"

#include "base/Exceptions.h"

TOrmelDevice::TOrmelDevice() : FInner(CreateOrmel()) {}

TOrmelDevice::~TOrmelDevice() = default;

void TOrmelDevice::Check(int AResultCode)
{
    if (AResultCode == 0)
        return;
    throw Exception(QString::asprintf("%d, %s", AResultCode, ResultCodeDescription().toUtf8().constData()));
}
