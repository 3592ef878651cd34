#include "core/Printer.h"

#include "base/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

namespace {
QMutex Lock;
const TPrintModule *Current = nullptr;

QString ModuleName(const QString &AFileName)
{
    return QDir::toNativeSeparators(AFileName);
}
} // namespace

void RegisterPrintModule(const TPrintModule *AModule)
{
    QMutexLocker Locker(&Lock);
    Current = AModule;
}

QStringList PrintModuleFiles(const QString &AProgramFolder)
{
    const QDir Folder(AProgramFolder);
    return {QDir::cleanPath(Folder.filePath(QStringLiteral(WIZARD_PRINT_MODULE_DIR "/" WIZARD_PRINT_MODULE))),
            QDir::cleanPath(Folder.filePath(QStringLiteral(WIZARD_PRINT_MODULE)))};
}

const TPrintModule &LoadPrintModule(const QString &AFileName)
{
    // Loaded once and kept: the printers it made live in it.
    QLibrary Library(AFileName);
    if (!Library.load())
        throw Exception(QStringLiteral("Не удается загрузить модуль печати ") + ModuleName(AFileName)
                        + QStringLiteral(": ") + Library.errorString());
    using TEntry = const TPrintModule *(*)();
    const auto Entry = reinterpret_cast<TEntry>(Library.resolve(PrintModuleEntry));
    const TPrintModule *Module = Entry ? Entry() : nullptr;
    if (!Module)
        throw Exception(QStringLiteral("Файл ") + ModuleName(AFileName) + QStringLiteral(" не модуль печати программы"));
    if (Module->Size != sizeof(TPrintModule) || qstrcmp(Module->Version, APP_VERSION) != 0)
        throw Exception(QStringLiteral("Модуль печати ") + ModuleName(AFileName)
                        + QStringLiteral(" от другой версии программы (") + QString::fromLatin1(Module->Version)
                        + QStringLiteral(", программа ") + QStringLiteral(APP_VERSION) + QStringLiteral(")"));
    return *Module;
}

const TPrintModule &PrintModule()
{
    QMutexLocker Locker(&Lock);
    if (Current)
        return *Current;
    const QStringList Files = PrintModuleFiles(QCoreApplication::applicationDirPath());
    QString Found = Files.constLast();
    for (const QString &File : Files)
        if (QFileInfo::exists(File)) {
            Found = File;
            break;
        }
    Current = &LoadPrintModule(Found);
    return *Current;
}

TPrinter::TPrinter() : TPrinter(PrintModule()) {}

TPrinter::TPrinter(const TPrintModule &AModule) : FModule(AModule), FDevice(AModule.Create()) {}

TPrinter::~TPrinter()
{
    FModule.Destroy(FDevice);
}
