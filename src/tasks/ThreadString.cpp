#include "tasks/ThreadString.h"

namespace {
// A copy with a buffer of its own: the stored value never shares its buffer with a string of
// another thread, so each buffer is freed by the thread that uses it.
QString Detached(const QString &AValue)
{
    return AValue.isNull() ? QString() : QString(AValue.constData(), AValue.size());
}
} // namespace

QString TThreadString::Value() const
{
    std::lock_guard Guard(FLock);
    return Detached(FValue);
}

void TThreadString::SetValue(const QString &AValue)
{
    QString Copy = Detached(AValue);
    std::lock_guard Guard(FLock);
    FValue.swap(Copy);
}
