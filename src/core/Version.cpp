#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QStringList ConfigFilePlaces(const QString &AFileName)
{
    QStringList Places{GetAppDir() + AFileName};
    const QString UserDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!UserDir.isEmpty())
        Places.append(QDir::toNativeSeparators(UserDir + u'/' + AFileName));
    return Places;
}

QString FindConfigFile(const QString &AFileName)
{
    for (const QString &Place : ConfigFilePlaces(AFileName))
        if (QFileInfo(Place).isFile())
            return Place;
    return {};
}
