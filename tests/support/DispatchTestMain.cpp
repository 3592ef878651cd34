// The main of the route programs that reach the register through the driver adapter and the
// dispatch double: every fresh bench gets the adapter over the double as its driver factory,
// its calls on the caller's thread or in its apartment (WIZARD_DISPATCH_THREADS).
#include "core/Application.h"
#include "print/LinkedPrintModule.h"
#include "support/DispatchDouble.h"
#include "support/PageTestUtils.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication App(argc, argv);
    LinkPrintModule();
    TDispatchDoubleOptions Options;
    Options.Threads = DispatchThreadsFromEnvironment().value_or(TDispatchDoubleOptions::CallerThread);
    int FreshBenches = 0;
    SetFreshBenchHook([Options, &FreshBenches] {
        ++FreshBenches;
        InstallDispatchDouble(Options);
    });
    const int Result = RUN_ALL_TESTS();
    // Tests that walked a bench and made no driver object through the double proves nothing about it.
    if (Result == 0 && !GTEST_FLAG_GET(list_tests) && FreshBenches > 0
        && DispatchDoubleObjectsMade() == 0) {
        std::fprintf(stderr, "no driver object was made through the dispatch double\n");
        return 1;
    }
    return Result;
}
