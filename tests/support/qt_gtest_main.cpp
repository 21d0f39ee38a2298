// The main of the GoogleTest programs: an application object for the whole run,
// made here in the open, since page loads, timers and the database monitor run
// on Qt's event loop.

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
