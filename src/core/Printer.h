#pragma once
// The printer the report is printed on. The system's print support is a module of its own
// (print/PrintModule.cpp), loaded on the first print: the program does not load it at start.

#include <QString>
#include <QStringList>

#include <cstddef>

class QPagedPaintDevice;
class QWidget;

// What the print module gives: a printer of high resolution and the calls the program makes on
// it. Size and Version say which build made the module; a module of another build is refused.
struct TPrintModule {
    std::size_t Size;
    const char *Version;
    QPagedPaintDevice *(*Create)();
    void (*Destroy)(QPagedPaintDevice *APrinter);
    // The print dialog over AParent (window-modal to it; application-modal without it); false
    // when the user cancels.
    bool (*Choose)(QPagedPaintDevice *APrinter, QWidget *AParent, const QString &ATitle);
    // Prints into the PDF file AFileName instead of on a printer.
    void (*PrintIntoFile)(QPagedPaintDevice *APrinter, const QString &AFileName);
    bool (*IsValid)(QPagedPaintDevice *APrinter);
    QString (*FileName)(QPagedPaintDevice *APrinter);
    QString (*PrinterName)(QPagedPaintDevice *APrinter);
    void (*SetDocumentName)(QPagedPaintDevice *APrinter, const QString &AName);
};

// The name the module's entry is exported under.
inline constexpr char PrintModuleEntry[] = "FiscalWizardPrintModule";

// The module linked into the program itself (the tests, the Windows program); otherwise the
// first print loads it from the files PrintModuleFiles names.
void RegisterPrintModule(const TPrintModule *AModule);
// Where the program looks for the module, in order: the package's folder for it, seen from the
// program's folder AProgramFolder, then that folder itself (a build tree).
QStringList PrintModuleFiles(const QString &AProgramFolder);
// Loads the module from AFileName; raises with a Russian message when it cannot.
const TPrintModule &LoadPrintModule(const QString &AFileName);
// The module in force, loaded on the first call; raises when it cannot be loaded.
const TPrintModule &PrintModule();

class TPrinter
{
public:
    // Raises when the print module cannot be loaded.
    TPrinter();
    explicit TPrinter(const TPrintModule &AModule);
    ~TPrinter();
    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

    QPagedPaintDevice &Device() const { return *FDevice; }
    bool Choose(QWidget *AParent, const QString &ATitle) { return FModule.Choose(FDevice, AParent, ATitle); }
    void PrintIntoFile(const QString &AFileName) { FModule.PrintIntoFile(FDevice, AFileName); }
    bool IsValid() const { return FModule.IsValid(FDevice); }
    QString FileName() const { return FModule.FileName(FDevice); }
    QString PrinterName() const { return FModule.PrinterName(FDevice); }
    void SetDocumentName(const QString &AName) { FModule.SetDocumentName(FDevice, AName); }

private:
    const TPrintModule &FModule;
    QPagedPaintDevice *FDevice;
};
