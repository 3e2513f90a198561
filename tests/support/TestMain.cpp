// Google Test main with a Qt application, so that sockets, timers and
// widgets work in tests. GUI tests run on the offscreen platform.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No test reads or writes the user's settings, nor the server's default database.
    const QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    const QTemporaryDir data; // nor the rejoin tokens kept there
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    unsetenv("STATE_DIRECTORY");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
