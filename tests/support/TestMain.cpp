#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program runs inside a QApplication on the offscreen platform, so widget
// tests get real widgets and events without a display, and engine tests get event loops.
// The window tests ask for the X display (QT_QPA_PLATFORM=xcb); where none can be reached
// they run offscreen too, and skip.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    }
    // Settings the program remembers go to a folder of the run's own, never the user's; the
    // programs a test starts inherit it.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
