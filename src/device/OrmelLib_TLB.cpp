#include "device/OrmelLib_TLB.h"

#include "core/Exceptions.h"

namespace {
TOrmelFactory &Factory()
{
    static TOrmelFactory F;
    return F;
}
} // namespace

void SetOrmelFactory(TOrmelFactory AFactory)
{
    Factory() = std::move(AFactory);
}

std::unique_ptr<TOrmel> CreateOrmel()
{
    if (!Factory())
        throw Exception(QStringLiteral("Драйвер ККТ не установлен"));
    auto Result = Factory()();
    if (!Result)
        throw Exception(QStringLiteral("Драйвер ККТ не установлен"));
    return Result;
}
