#include "device/untDriver.h"

#include "core/Exceptions.h"

TOrmel *Driver = nullptr;

void CreateDriver()
{
    if (Driver)
        return;
    Driver = CreateOrmel().release();
    Driver->SetOFDExchangeSuspended(true);
}

void FreeDriver()
{
    delete Driver;
    Driver = nullptr;
}

void CheckDriverResult(int ACode)
{
    if (ACode == 0)
        return;
    throw Exception(QStringLiteral("Ошибка ") + QString::number(ACode) + QStringLiteral(", ")
                    + Driver->ResultCodeDescription());
}
