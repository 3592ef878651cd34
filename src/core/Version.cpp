#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>

QString GetAppVersion()
{
    return QString::asprintf("%d.%d.%d.%d", APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_PATCH, APP_VERSION_TWEAK);
}

QString GetAppDir()
{
    QString Dir = QCoreApplication::applicationDirPath();
    if (!Dir.endsWith(u'/'))
        Dir += u'/';
    return QDir::toNativeSeparators(Dir);
}
