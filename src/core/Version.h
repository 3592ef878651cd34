#pragma once

#include <QString>

// The program's file version, major.minor.release.build.
QString GetAppVersion();
// The program's directory with a trailing separator.
QString GetAppDir();
