// The print support as a module of its own: the program does not load it at start, finds it
// where the build and the package put it, and prints through it; a file that is not the module
// is refused with a message that names it.
#include "base/Exceptions.h"
#include "core/Printer.h"
#include "pages/ReportDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString ProgramFolder()
{
    return QFileInfo(QStringLiteral(WIZARD_PROGRAM)).absolutePath();
}

TEST(TPrintModule, TheProgramDoesNotLinkThePrintSupport)
{
    QProcess ReadElf;
    ReadElf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(WIZARD_PROGRAM)});
    ASSERT_TRUE(ReadElf.waitForFinished(30000));
    const QString Dynamic = QString::fromLocal8Bit(ReadElf.readAllStandardOutput());
    ASSERT_TRUE(Dynamic.contains(QStringLiteral("libQt6Widgets"))) << qPrintable(Dynamic);
    EXPECT_FALSE(Dynamic.contains(QStringLiteral("PrintSupport"))) << qPrintable(Dynamic);
}

// The package's folder first, seen from the program's folder, then the program's own folder,
// where the build tree has it.
TEST(TPrintModule, FoundInThePackageFolderThenBesideTheProgram)
{
    const QStringList Files = PrintModuleFiles(QStringLiteral("/usr/bin"));
    ASSERT_EQ(Files.size(), 2);
    EXPECT_TRUE(Files[0].startsWith(QStringLiteral("/usr/lib/"))) << qPrintable(Files[0]);
    EXPECT_TRUE(Files[0].endsWith(QStringLiteral("/fiscal-wizard/fiscalwizard-print.so"))) << qPrintable(Files[0]);
    EXPECT_EQ(Files[1], QStringLiteral("/usr/bin/fiscalwizard-print.so"));
    EXPECT_TRUE(QFileInfo::exists(PrintModuleFiles(ProgramFolder()).constLast()));
}

// The module the build made, loaded as the program loads it, prints the report into a PDF.
TEST(TPrintModule, TheBuiltModulePrintsTheReport)
{
    const TPrintModule &Module = LoadPrintModule(PrintModuleFiles(ProgramFolder()).constLast());
    EXPECT_NE(&Module, &PrintModule()) << "the tests print through the module linked into them";
    QTemporaryDir Dir;
    const QString Printed = Dir.filePath(QStringLiteral("отчет.pdf"));
    TPrinter Printer(Module);
    SetReportPageLayout(Printer.Device());
    Printer.PrintIntoFile(Printed);
    EXPECT_EQ(Printer.FileName(), Printed);
    PrintReport(Printer, TReportHeader{QStringLiteral("Касса-5"), QStringLiteral("77"), QDate(2018, 3, 5)},
                {QStringLiteral("строка")});
    QFile File(Printed);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_TRUE(File.read(5) == "%PDF-");
}

TEST(TPrintModule, AFileThatIsNotTheModuleIsRefused)
{
    QTemporaryDir Dir;
    const QString Text = Dir.filePath(QStringLiteral("fiscalwizard-print.so"));
    QFile File(Text);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("не библиотека");
    File.close();
    const struct
    {
        QString File;
        QString Message;
    } Cases[] = {
        {Dir.filePath(QStringLiteral("нет.so")), QStringLiteral("Не удается загрузить модуль печати ")},
        {Text, QStringLiteral("Не удается загрузить модуль печати ")},
        // A library, but without the module's entry.
        {QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"), QStringLiteral("Файл ")},
    };
    for (const auto &Case : Cases) {
        if (!QFileInfo::exists(Case.File) && Case.File.startsWith(QStringLiteral("/lib")))
            continue;
        try {
            LoadPrintModule(Case.File);
            ADD_FAILURE() << qPrintable(Case.File) << " was taken for the module";
        } catch (const Exception &E) {
            EXPECT_TRUE(E.Message().startsWith(Case.Message + QDir::toNativeSeparators(Case.File)))
                << qPrintable(E.Message());
        }
    }
}
} // namespace
