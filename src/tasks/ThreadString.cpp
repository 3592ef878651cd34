#include "tasks/ThreadString.h"

QString TThreadString::Value() const
{
    std::lock_guard Guard(FLock);
    return FValue;
}

void TThreadString::SetValue(const QString &AValue)
{
    std::lock_guard Guard(FLock);
    FValue = AValue;
}
