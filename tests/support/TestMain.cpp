// The main of every test program: the real application object, offscreen.
#include "core/Application.h"
#include "print/LinkedPrintModule.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication App(argc, argv);
    LinkPrintModule();
    return RUN_ALL_TESTS();
}
