#include <QCoreApplication>
#include <gtest/gtest.h>

// The overload pause runs on a timer, so the tests need an application event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
