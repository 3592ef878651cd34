// The system's creator where there is no automation: every class is unknown.
#ifndef _WIN32

#include "device/DispatchSeam.h"

std::unique_ptr<TDispatchObject> CreateSystemDispatchObject(const QString &, QString &AError)
{
    AError = QStringLiteral("в этой системе нет COM, драйвер ФР работает только в Windows");
    return nullptr;
}

#endif
