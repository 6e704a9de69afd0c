#include <QGuiApplication>
#include <gtest/gtest.h>

// Rendering lays out text, which needs a QGuiApplication; the offscreen platform is enough.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
