#pragma once

#include <QString>
#include <QStringList>

// The program's file version, major.minor.release.build.
QString GetAppVersion();
// The program's directory with a trailing separator.
QString GetAppDir();
// The places a settings file of the program is looked for, in order: the program's directory,
// then the user's configuration folder (~/.config/<program>/ on Linux).
QStringList ConfigFilePlaces(const QString &AFileName);
// The first of ConfigFilePlaces that exists as a file, or an empty string.
QString FindConfigFile(const QString &AFileName);
