// The server program without a window.
#include "ServerFixture.h"
#include "TestNet.h"

#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Process is killed and waited for in the destructor body, so it has ended before Dir, a member,
// is removed with the course in it.
struct THeadless {
    QTemporaryDir Dir;
    QProcess Process;
    quint16 Port = FreePort();

    explicit THeadless(bool WithCourse = true, const QStringList& Extra = {}) {
        // Without a course the program starts in an empty directory, which is the failure
        // StartFailureExitsWithTheCause needs.
        if (WithCourse)
            SmallCourse().save(Dir.filePath("test.bmp"), "BMP");
        Process.setWorkingDirectory(Dir.path());
        Process.start(PUTTZENTRALE_BIN, QStringList{"--headless", "--port", QString::number(Port)} + Extra);
        Process.waitForStarted();
    }
    ~THeadless() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }
};

TEST(Headless, ServesLogsAndStopsOnSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        THeadless h;
        // Waits for a complete line, so the readLine below cannot return half of one.
        ASSERT_TRUE(WaitUntil([&] { return h.Process.canReadLine(); }));
        EXPECT_EQ(h.Process.readLine().toStdString(), "Server ist gestartet\n");
        TTestConnection c(h.Port);
        EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
        EXPECT_EQ(c.Ask("JOIN Anna"), "01 clBlue test.bmp");
        // Log lines reach standard output without waiting for exit.
        std::string out;
        EXPECT_TRUE(WaitUntil([&] {
            // Each read drains the pipe and may end in the middle of a line, so the pieces are
            // collected and the search runs over all of them.
            out += h.Process.readAllStandardOutput().toStdString();
            return out.find("01 clBlue test.bmp to 127.0.0.1:") != std::string::npos;
        }));
        ::kill(pid_t(h.Process.processId()), sig);
        ASSERT_TRUE(h.Process.waitForFinished(5000));
        // A process that dies of an unhandled signal is reported as CrashExit, so NormalExit with
        // code 0 shows that the program caught sig and shut itself down.
        EXPECT_EQ(h.Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(h.Process.exitCode(), 0);
        EXPECT_TRUE(c.WaitClosed());
    }
}

// --rejoin-grace reaches the server: with 0 an empty game ends at once.
TEST(Headless, RejoinGraceFromTheCommandLine) {
    THeadless h(true, {"--rejoin-grace", "0"});
    ASSERT_TRUE(WaitUntil([&] { return h.Process.canReadLine(); }));
    {
        TTestConnection a(h.Port);
        EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
        EXPECT_EQ(a.Ask("START"), "00 OK");
    }
    TTestConnection b(h.Port);
    // The server learns of the lost connection in its own time, so the question is repeated until
    // the answer changes.
    EXPECT_TRUE(WaitUntil([&] { return b.Ask("ISSTARTED") == "55 NO"; }));
}

TEST(Headless, StartFailureExitsWithTheCause) {
    {
        THeadless h(false);
        ASSERT_TRUE(h.Process.waitForFinished(5000));
        EXPECT_NE(h.Process.exitCode(), 0);
        EXPECT_NE(h.Process.readAllStandardError().toStdString().find("test.bmp"), std::string::npos);
    }
    {
        QTcpServer blocker;
        // Port 0 lets the system choose a port, and blocker holds it until the end of the block,
        // while the program tries to open the same one.
        ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
        QTemporaryDir dir;
        SmallCourse().save(dir.filePath("test.bmp"), "BMP");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(PUTTZENTRALE_BIN, {"--headless", "--port", QString::number(blocker.serverPort())});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.readAllStandardError().toStdString().find(std::to_string(blocker.serverPort())),
                  std::string::npos);
    }
}

} // namespace
