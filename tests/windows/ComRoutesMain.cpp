// The main of the route suite over COM: every fresh bench gets the driver adapter over the system's
// creator, which finds the test program's own COM double (WIZARD_COM_THREADS: "free" for a
// free-threaded object, "apartment" for one that lives on its creating thread).
#include "ComDouble.h"

#include "base/ComponentModel.h"
#include "core/Application.h"
#include "print/LinkedPrintModule.h"
#include "device/ComOrmel.h"
#include "support/PageTestUtils.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    InitializeComponentModel();
    TApplication App(argc, argv);
    LinkPrintModule();
    const bool FreeThreaded = qgetenv("WIZARD_COM_THREADS") != "apartment";
    int FreshBenches = 0;
    SetFreshBenchHook([FreeThreaded, &FreshBenches] {
        ++FreshBenches;
        SetOrmelFactory(ComOrmelFactory(ComDoubleCreator(FreeThreaded), ComDoubleClass));
    });
    const int Result = RUN_ALL_TESTS();
    // Tests that walked a bench and made no driver object through COM proves nothing about it.
    if (Result == 0 && !GTEST_FLAG_GET(list_tests) && FreshBenches > 0
        && ComDoubleObjectsMade() == 0) {
        std::fprintf(stderr, "no driver object was made through COM\n");
        return 1;
    }
    return Result;
}
