#include "print/LinkedPrintModule.h"

#include "core/Printer.h"

extern "C" const TPrintModule *FiscalWizardPrintModule();

void LinkPrintModule()
{
    RegisterPrintModule(FiscalWizardPrintModule());
}
