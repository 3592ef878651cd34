#include "core/DriverChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString ReadDriverClass(const QString &AIniFile)
{
    if (AIniFile.isEmpty() || !QFileInfo(AIniFile).isFile())
        return {};
    const QSettings Ini(AIniFile, QSettings::IniFormat);
    return Ini.value(QStringLiteral("Driver/Class")).toString().trimmed();
}

TDriverChoice ChooseDriver(const TCommandLine &ACommandLine, bool APlatformHasDriver, const QString &AIniFile)
{
    TDriverChoice Result;
    if (ACommandLine.Virtual || !ACommandLine.BenchFile.isEmpty())
        return Result;
    if (!ACommandLine.DriverClass.isEmpty()) {
        Result.Kind = TDriverChoice::InstalledDriver;
        Result.ClassName = ACommandLine.DriverClass;
        Result.Origin = QStringLiteral("--driver-class");
        return Result;
    }
    if (!APlatformHasDriver)
        return Result;
    Result.Kind = TDriverChoice::InstalledDriver;
    Result.ClassName = ReadDriverClass(AIniFile);
    if (!Result.ClassName.isEmpty())
        Result.Origin = QDir::toNativeSeparators(AIniFile);
    return Result;
}
