#include "device/DeviceFields.h"

#include "base/Exceptions.h"
#include "device/untDriver.h"

#include <functional>

namespace {

// An empty value needs no field, so its absence is no error then.
void WriteOptional(bool ANothingToKeep, const std::function<void()> &AWrite)
{
    try {
        AWrite();
    } catch (const Exception &) {
        if (ANothingToKeep && DriverInUse()->ResultCode() == OrmelResultNoSuchField)
            return;
        throw;
    }
}

} // namespace

QString ReadField(const TStrField &AField)
{
    if (AField.Optional)
        return ReadTableStrOpt(AField.Table, AField.Row, AField.Field);
    return ReadTableStr(AField.Table, AField.Row, AField.Field);
}

int ReadField(const TIntField &AField)
{
    if (AField.Optional)
        return ReadTableIntOpt(AField.Table, AField.Row, AField.Field);
    return ReadTableInt(AField.Table, AField.Row, AField.Field);
}

void WriteField(const TStrField &AField, const QString &AValue)
{
    WriteOptional(AField.Optional && AValue.isEmpty(),
                  [&] { WriteTableStr(AField.Table, AField.Row, AField.Field, AValue); });
}

void WriteField(const TIntField &AField, int AValue)
{
    WriteOptional(AField.Optional && AValue == 0,
                  [&] { WriteTableInt(AField.Table, AField.Row, AField.Field, AValue); });
}
