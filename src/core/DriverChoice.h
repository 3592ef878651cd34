#pragma once
// Which driver the program works with: the virtual register or the installed driver (the
// automation class of the register maker's driver, reached through the driver adapter).

#include "core/CommandLine.h"

#include <QString>

// Whether this platform has the installed driver (automation objects): then the installed driver
// is the default, and the virtual register runs only when asked for.
#ifdef _WIN32
constexpr bool PlatformHasInstalledDriver = true;
#else
constexpr bool PlatformHasInstalledDriver = false;
#endif

struct TDriverChoice
{
    enum TKind
    {
        VirtualRegister,
        InstalledDriver
    };
    TKind Kind = VirtualRegister;
    // InstalledDriver: the class; empty when none is set (the first page says the driver is not
    // installed).
    QString ClassName;
    // Where the class came from, for the session log: "--driver-class", the driver.ini file, or
    // empty.
    QString Origin;
};

// --bench or --virtual: the virtual register. --driver-class: the installed driver of that class.
// Otherwise, where the platform has the installed driver, that driver with the class of
// AIniFile (Class= under [Driver]; the file is only read; an empty name: no file); elsewhere the
// virtual register. The program never falls back to the virtual register by itself.
TDriverChoice ChooseDriver(const TCommandLine &ACommandLine, bool APlatformHasDriver, const QString &AIniFile);

// Class= under [Driver] of AIniFile, trimmed; empty when the file or the key is not there.
QString ReadDriverClass(const QString &AIniFile);

// The name of the settings file of the driver class, looked for with FindConfigFile.
inline const QString DriverIniName = QStringLiteral("driver.ini");
