#pragma once
// Where the hand-made byte fixtures of these tests lie.

#include "support/FileData.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString FixturePath(const QString &AName)
{
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/fixtures/") + AName;
}

inline QByteArray FixtureBytes(const QString &AName)
{
    QFile File(FixturePath(AName));
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray("<missing fixture>");
    return File.readAll();
}
