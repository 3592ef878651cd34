// The system's creator where there is no automation: every class is unknown.
#ifndef _WIN32

#include "device/DispatchSeam.h"

std::unique_ptr<TDispatchObject> CreateSystemDispatchObject(const QString &AClassName, QString &AError)
{
    AError = QStringLiteral("Класс драйвера %1 недоступен: в этой системе нет автоматизации COM").arg(AClassName);
    return nullptr;
}

#endif
