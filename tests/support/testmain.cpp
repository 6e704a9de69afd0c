#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// One main for the test programs: the application object that the link's timers, the serial
// port, the database drivers and the simulator processes need, and settings kept apart from
// the user's.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
