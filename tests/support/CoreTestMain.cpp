// The main of the test programs of the folders without widgets: a QCoreApplication, so that
// nothing there can lean on a window system.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication App(argc, argv);
    return RUN_ALL_TESTS();
}
