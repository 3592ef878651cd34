#include "device/OrmelLib_TLB.h"

#include "base/Exceptions.h"
#include "device/LoggedOrmel.h"
#include "device/SessionLog.h"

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
    // Every driver object the wizard makes goes through here: the one place for the session log.
    if (SessionLogOpen())
        return std::make_unique<TLoggedOrmel>(std::move(Result));
    return Result;
}
