// Which driver the program starts with: the virtual register or the installed driver's class,
// from the command line or a read-only driver.ini, on a platform with and without the installed
// driver.
#include "core/DriverChoice.h"
#include "core/CommandLine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString WriteIni(const QTemporaryDir &ADir, const QString &AName, const QByteArray &AText)
{
    const QString Path = ADir.filePath(AName);
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(AText) != AText.size())
        ADD_FAILURE() << "cannot write " << Path.toStdString();
    return Path;
}

QByteArray Contents(const QString &APath)
{
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

TEST(DriverChoice, TheCommandLineThenTheIniFileThenThePlatformsDefault)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString WithClass = WriteIni(Dir, QStringLiteral("a.ini"), "[Driver]\r\nClass = Ormel.Drv \r\n");
    const QString WithClsid = WriteIni(
        Dir, QStringLiteral("b.ini"), "; the maker's driver\n[Driver]\nClass={12345678-1234-1234-1234-123456789ABC}\n");
    const QString NoKey = WriteIni(Dir, QStringLiteral("c.ini"), "[Other]\nClass=Ormel.Drv\n");
    const QString Empty = WriteIni(Dir, QStringLiteral("d.ini"), "");
    const QString Missing = Dir.filePath(QStringLiteral("none.ini"));
    struct TCase
    {
        const char *Name;
        QStringList Arguments;
        bool Platform;
        QString Ini;
        TDriverChoice::TKind Kind;
        QString Class;
        QString Origin;
    } const Cases[] = {
        {"this platform's default", {}, false, WithClass, TDriverChoice::VirtualRegister, {}, {}},
        {"a bench here", {QStringLiteral("--bench=x.json")}, false, {}, TDriverChoice::VirtualRegister, {}, {}},
        {"a class asked for here",
         {QStringLiteral("--driver-class=Ormel.Drv")},
         false,
         WithClass,
         TDriverChoice::InstalledDriver,
         QStringLiteral("Ormel.Drv"),
         QStringLiteral("--driver-class")},
        {"the ini file's class",
         {},
         true,
         WithClass,
         TDriverChoice::InstalledDriver,
         QStringLiteral("Ormel.Drv"),
         WithClass},
        {"a CLSID",
         {},
         true,
         WithClsid,
         TDriverChoice::InstalledDriver,
         QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"),
         WithClsid},
        {"the command line before the file",
         {QStringLiteral("--driver-class=Other.Drv")},
         true,
         WithClass,
         TDriverChoice::InstalledDriver,
         QStringLiteral("Other.Drv"),
         QStringLiteral("--driver-class")},
        {"no [Driver] section: no class, never the virtual register",
         {},
         true,
         NoKey,
         TDriverChoice::InstalledDriver,
         {},
         {}},
        {"an empty file", {}, true, Empty, TDriverChoice::InstalledDriver, {}, {}},
        {"no file", {}, true, QString(), TDriverChoice::InstalledDriver, {}, {}},
        {"a file gone meanwhile", {}, true, Missing, TDriverChoice::InstalledDriver, {}, {}},
        {"--bench chooses the virtual register",
         {QStringLiteral("--bench=x.json")},
         true,
         WithClass,
         TDriverChoice::VirtualRegister,
         {},
         {}},
        {"--virtual chooses it too",
         {QStringLiteral("--virtual")},
         true,
         WithClass,
         TDriverChoice::VirtualRegister,
         {},
         {}},
    };
    const QByteArray Before = Contents(WithClass);
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TCommandLine Line = ParseCommandLine(QStringList{QStringLiteral("FiscalWizard")} + Case.Arguments);
        ASSERT_EQ(Line.Action, TCommandLine::Run);
        const TDriverChoice Choice = ChooseDriver(Line, Case.Platform, Case.Ini);
        EXPECT_EQ(Choice.Kind, Case.Kind);
        EXPECT_EQ(Choice.ClassName, Case.Class);
        EXPECT_EQ(Choice.Origin, Case.Origin);
    }
    // Only read: the file is as it was, and no file appeared where there was none.
    EXPECT_EQ(Contents(WithClass), Before);
    EXPECT_FALSE(QFile::exists(Missing));
}

} // namespace
