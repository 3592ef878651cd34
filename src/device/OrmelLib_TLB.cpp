#include "device/OrmelLib_TLB.h"

#include "base/Exceptions.h"
#include "device/LoggedOrmel.h"
#include "device/SessionLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
TOrmelFactory &Factory()
{
    static TOrmelFactory F;
    return F;
}

QMutex FailureLock;
QString Failure;

void SetFailure(const QString &AText)
{
    {
        QMutexLocker Guard(&FailureLock);
        if (Failure == AText)
            return;
        Failure = AText;
    }
    if (!AText.isEmpty())
        LogSession(QStringLiteral("[драйвер] ") + AText);
}
} // namespace

QString OrmelFactoryFailure()
{
    QMutexLocker Guard(&FailureLock);
    return Failure;
}

void SetOrmelFactory(TOrmelFactory AFactory)
{
    Factory() = std::move(AFactory);
}

std::unique_ptr<TOrmel> CreateOrmel()
{
    if (!Factory())
        throw Exception(QStringLiteral("Драйвер ККТ не установлен"));
    std::unique_ptr<TOrmel> Result;
    try {
        Result = Factory()();
    } catch (const std::exception &E) {
        SetFailure(ExceptionMessage(E));
        throw Exception(QStringLiteral("Драйвер ККТ не установлен: ") + ExceptionMessage(E));
    }
    SetFailure(QString());
    if (!Result)
        throw Exception(QStringLiteral("Драйвер ККТ не установлен"));
    // Every driver object the wizard makes goes through here: the one place for the session log.
    if (SessionLogOpen())
        return std::make_unique<TLoggedOrmel>(std::move(Result));
    return Result;
}
