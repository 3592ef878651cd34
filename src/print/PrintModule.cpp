// The system's print support for the program, as a module of its own: the program loads it on
// the first print (core/Printer.h), so that the print support is not loaded at start.
#include "core/Printer.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {
QPrinter *AsPrinter(QPagedPaintDevice *APrinter)
{
    return static_cast<QPrinter *>(APrinter);
}

const TPrintModule Module = {
    sizeof(TPrintModule),
    APP_VERSION,
    []() -> QPagedPaintDevice * { return new QPrinter(QPrinter::HighResolution); },
    [](QPagedPaintDevice *APrinter) { delete AsPrinter(APrinter); },
    [](QPagedPaintDevice *APrinter, QWidget *AParent, const QString &ATitle) {
        QPrintDialog Dialog(AsPrinter(APrinter), AParent);
        Dialog.setWindowModality(AParent ? Qt::WindowModal : Qt::ApplicationModal);
        Dialog.setWindowTitle(ATitle);
        return Dialog.exec() == QDialog::Accepted;
    },
    [](QPagedPaintDevice *APrinter, const QString &AFileName) {
        AsPrinter(APrinter)->setOutputFormat(QPrinter::PdfFormat);
        AsPrinter(APrinter)->setOutputFileName(AFileName);
    },
    [](QPagedPaintDevice *APrinter) { return AsPrinter(APrinter)->isValid(); },
    [](QPagedPaintDevice *APrinter) { return AsPrinter(APrinter)->outputFileName(); },
    [](QPagedPaintDevice *APrinter) { return AsPrinter(APrinter)->printerName(); },
    [](QPagedPaintDevice *APrinter, const QString &AName) { AsPrinter(APrinter)->setDocName(AName); },
};
} // namespace

extern "C" Q_DECL_EXPORT const TPrintModule *FiscalWizardPrintModule()
{
    return &Module;
}
