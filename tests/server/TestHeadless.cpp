// The server program without a window, and the rules of its log.
#include "TestFifo.h"
#include "TestFleet.h"
#include "TestLines.h"
#include "TestNet.h"
#include "TestPostgres.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The two ways to run the server without a window: the window program's
// option and the program of its own, which the service starts.
const QStringList WindowHeadless = {PUTTZENTRALE_BIN, "--headless"};
const QStringList HeadlessProgram = {PUTTZENTRALE_HEADLESS_BIN};
// The window program, started at once, on the offscreen platform.
const QStringList WindowStarted = {PUTTZENTRALE_BIN, "--start"};

// Runs one server process in a folder of its own. Dir is declared before Process, so it is
// destroyed after it, and the folder is removed only when the process is gone. The constructor
// returns once the process has started, which is before it serves: a test has to wait for
// Listening or for a line of output before it connects.
struct THeadless {
    QTemporaryDir Dir;
    QProcess Process;
    // Chosen before the start because it goes on the command line and the test's own connections
    // need it too.
    quint16 Port = FreePort();

    // StdoutFd: where the server's standard output goes instead of Process.
    explicit THeadless(bool WithCourse = true, const QStringList& Extra = {}, int StdoutFd = -1,
                       const QStringList& Command = WindowHeadless, const QImage& Course = SmallCourse()) {
        if (WithCourse)
            Course.save(Dir.filePath("test.bmp"), "BMP");
        // No option names the course: the server looks for test.bmp in its working directory,
        // which is why WithCourse = false is enough to make the start fail.
        Process.setWorkingDirectory(Dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("STATE_DIRECTORY",
                   Dir.path()); // a database of its own: no table of another test comes back
        Process.setProcessEnvironment(env);
        // The modifier runs in the child between fork and exec, after QProcess has set up its own
        // pipes, so dup2 replaces the standard output just made. Process then has nothing to read
        // there, and ReadUntil is of no use to such a test.
        if (StdoutFd >= 0)
            Process.setChildProcessModifier([StdoutFd] { ::dup2(StdoutFd, STDOUT_FILENO); });
        // The first entry of Command is the program and the rest are its own options. Extra comes
        // last, after the port.
        Process.start(Command[0], Command.mid(1) + QStringList{"--port", QString::number(Port)} + Extra);
        Process.waitForStarted();
    }
    // Waits until the server accepts connections (a probe that sends nothing).
    bool Listening() {
        // Each try uses a new socket and waits at most 100 ms, so a refused attempt leaves no
        // state behind for the next one.
        return WaitUntil([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
            return probe.waitForConnected(100);
        });
    }
    // Standard output until Done holds for it (or the time-out).
    std::string ReadUntil(const std::function<bool(const std::string&)>& Done) {
        // Each read takes the bytes out of the process's buffer, so they are gathered here and
        // Done is asked about the whole text, not the last piece. On a time-out the text so far is
        // returned all the same, so callers must check it again themselves.
        std::string out;
        WaitUntil([&] {
            out += Process.readAllStandardOutput().toStdString();
            return Done(out);
        });
        return out;
    }
    ~THeadless() {
        // A failed ASSERT leaves the test early with the server still running. It is killed here,
        // and waited for, so that it neither outlives the test nor writes into Dir while that is
        // removed.
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }
};

// Two programs times three signals make six runs, each with a server of its own.
TEST(Headless, ServesLogsAndStopsOnSignal) {
    for (const QStringList& command : {WindowHeadless, HeadlessProgram})
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(command.join(' ').toStdString());
            THeadless h(true, {}, -1, command);
            ASSERT_TRUE(WaitUntil([&] { return h.Process.canReadLine(); }));
            // Reading the line takes it out of the buffer, so the text gathered below begins after
            // it.
            EXPECT_EQ(h.Process.readLine().toStdString(), "Server ist gestartet\n");
            TTestConnection c(h.Port);
            EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(c.Ask("JOIN Anna"), "01 clBlue test.bmp");
            // Log lines reach standard output without waiting for exit.
            std::string out;
            EXPECT_TRUE(WaitUntil([&] {
                out += h.Process.readAllStandardOutput().toStdString();
                return out.find("01 clBlue test.bmp to 127.0.0.1:") != std::string::npos;
            }));
            ::kill(pid_t(h.Process.processId()), sig);
            ASSERT_TRUE(h.Process.waitForFinished(15000));
            // A signal that nobody handles would end the process by its default action, which
            // QProcess reports as CrashExit. NormalExit with code 0 shows that the server caught
            // it and went through its own shutdown.
            EXPECT_EQ(h.Process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(h.Process.exitCode(), 0);
            EXPECT_TRUE(c.WaitClosed());
            // The line about the signal is written during shutdown, so what is left in the pipe is
            // read only after the process has ended, and added to what came before.
            out += h.Process.readAllStandardOutput().toStdString();
            const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
            EXPECT_NE(out.find("Signal " + name + ": Server wird beendet\n"), std::string::npos) << out;
        }
}

// --listen reaches the transport, and the log says where it listens.
TEST(Headless, ListensOnlyWhereTold) {
    THeadless h(true, {"--listen", "127.0.0.1"});
    const std::string where = "Hört auf 127.0.0.1:" + std::to_string(h.Port) + "\n";
    const std::string out =
        h.ReadUntil([&](const std::string& o) { return o.find(where) != std::string::npos; });
    EXPECT_NE(out.find(where), std::string::npos) << out;
    EXPECT_TRUE(Accepts("127.0.0.1", h.Port));
    // The IPv6 loopback on the same port must be refused: a server listening on every address
    // could pass the check above but not this one.
    EXPECT_FALSE(Accepts("::1", h.Port));
}

// --rejoin-grace reaches the server: with 0 an empty game ends at once.
TEST(Headless, RejoinGraceFromTheCommandLine) {
    THeadless h(true, {"--rejoin-grace", "0"});
    ASSERT_TRUE(WaitUntil([&] { return h.Process.canReadLine(); }));
    {
        // The block's end closes Anna's connection, which leaves the started game without players.
        // With a grace of 0 it must not wait for her return.
        TTestConnection a(h.Port);
        EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
        EXPECT_EQ(a.Ask("START"), "00 OK");
    }
    TTestConnection b(h.Port);
    // The server learns of the closed connection in its own time, so the question is repeated
    // until the game is over.
    EXPECT_TRUE(WaitUntil([&] { return b.Ask("ISSTARTED") == "55 NO"; }));
}

// --max-strokes and --shot-clock reach the server, in the window program too:
// Anna's one allowed stroke lifts her, then the clock lifts Bert, the one left.
TEST(Headless, RoundRulesFromTheCommandLine) {
    // The window program without --headless is in the list as well, as it takes the same options
    // by a way of its own.
    for (const QStringList& command : {WindowHeadless, HeadlessProgram, WindowStarted}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        THeadless h(true, {"--max-strokes", "1", "--shot-clock", "1"}, -1, command, HoleCourse());
        ASSERT_TRUE(h.Listening());
        TTestConnection a(h.Port), b(h.Port);
        EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
        EXPECT_EQ(b.Ask("JOIN Bert"), "01 clYellow test.bmp");
        EXPECT_EQ(b.Ask("START"), "00 OK");
        EXPECT_EQ(a.Ask("SHOT 10 0"), "00 OK");
        EXPECT_TRUE(WaitUntil([&] { return a.Ask("ISFINISHED") == "06 YES"; }));
        EXPECT_TRUE(WaitUntil([&] { return b.Ask("ISFINISHED") == "06 YES"; }));
        // Both cards show 2, one more than the limit of 1: Anna was lifted after her one stroke,
        // Bert by the clock without having played any.
        EXPECT_EQ(b.Ask("GETSHOTS"), "07 2 2");
        EXPECT_EQ(b.Ask("ISSTARTED"), "55 NO");
    }
}

// Each block gives the start a different reason to fail and checks that the process ends by
// itself. Only the bad command line has a fixed exit code, 2; for the others anything but 0 will
// do, and standard error must name the cause.
TEST(Headless, StartFailureExitsWithTheCause) {
    {
        THeadless h(false);
        ASSERT_TRUE(h.Process.waitForFinished(15000));
        EXPECT_NE(h.Process.exitCode(), 0);
        EXPECT_NE(h.Process.readAllStandardError().toStdString().find("test.bmp"), std::string::npos);
    }
    {
        // A FIFO in the course's place is refused at once, not waited on.
        QTemporaryDir dir;
        // Opening a FIFO for reading normally blocks until somebody opens it for writing. A server
        // that simply opened the course would hang, and the wait of 10 s below would fail.
        TFifo fifo(dir.filePath("test.bmp"));
        ASSERT_TRUE(fifo.Made());
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(PUTTZENTRALE_BIN, {"--headless", "--port", "0"});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_NE(p.exitCode(), 0);
        // Standard error is decoded from UTF-8 first, so the umlaut is compared as a character.
        EXPECT_NE(QString::fromUtf8(p.readAllStandardError()).indexOf("keine gew\u00f6hnliche Datei"), -1);
        EXPECT_FALSE(fifo.Rescued());
    }
    {
        // Port 0 lets the system choose a free port, and blocker holds it for the whole block. The
        // server is then told to use that very port, and its message must contain the number.
        QTcpServer blocker;
        ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
        QTemporaryDir dir;
        SmallCourse().save(dir.filePath("test.bmp"), "BMP");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(PUTTZENTRALE_BIN, {"--headless", "--port", QString::number(blocker.serverPort())});
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_NE(p.readAllStandardError().toStdString().find(std::to_string(blocker.serverPort())),
                  std::string::npos);
    }
    {
        // A window option is a bad command line for the program without one.
        QProcess p;
        p.start(PUTTZENTRALE_HEADLESS_BIN, {"--start"});
        ASSERT_TRUE(p.waitForFinished(15000));
        EXPECT_EQ(p.exitCode(), 2);
    }
}

// --password-file reaches the server: JOIN needs the password, and neither it
// nor a guess is ever on standard output.
TEST(Headless, PasswordFileFromTheCommandLine) {
    // The password has a folder apart from the server's working directory, and the file is closed
    // before the server starts, so that the text is there to be read.
    QTemporaryDir secrets;
    const QString path = secrets.filePath("passwort");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The line end is not part of the password: PASSWORD Sesam is accepted below.
    file.write("Sesam\n");
    file.close();
    THeadless h(true, {"--password-file", path});
    ASSERT_TRUE(h.Listening());
    TTestConnection c(h.Port);
    EXPECT_EQ(c.Ask("JOIN Anna"), "51 PASSWORD REQUIRED");
    // The guess differs from the password in its last letter only. Both begin with "Sesa", so one
    // search of the output at the end covers the two of them.
    EXPECT_EQ(c.Ask("PASSWORD Sesan"), "51 WRONG PASSWORD");
    EXPECT_EQ(c.Ask("PASSWORD Sesam"), "00 OK");
    EXPECT_EQ(c.Ask("JOIN Anna"), "01 clBlue test.bmp");
    // The reply to JOIN is logged after the PASSWORD requests, so once it is here their lines are
    // too, and the missing text means something.
    const std::string out =
        h.ReadUntil([](const std::string& o) { return o.find("01 clBlue") != std::string::npos; });
    EXPECT_NE(out.find("PASSWORD (Passwort) from"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sesa"), std::string::npos) << out;
}

// The database the start finds decides whether it goes on, with and without
// the window: a newer one is never touched.
TEST(Headless, DatabaseThatCannotBeUsedStopsTheStart) {
    QTemporaryDir dir;
    SmallCourse().save(dir.filePath("test.bmp"), "BMP");
    const QString newer = dir.filePath("newer.sqlite");
    {
        // The inner block ends the life of db and q before removeDatabase is called: Qt wants no
        // open query or copy of the connection at that point. It also closes the file before its
        // bytes are read.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE putt_schema (version INTEGER NOT NULL)"));
        // 999 stands for a schema version beyond what the server knows, which makes it refuse the
        // file as newer.
        ASSERT_TRUE(q.exec("INSERT INTO putt_schema (version) VALUES (999)"));
    }
    QSqlDatabase::removeDatabase("newer");
    QFile file(newer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is kept, so that even a change that leaves the version alone would show in
    // the comparison at the end.
    const QByteArray before = file.readAll();
    file.close();
    // An address of an unknown kind is a command line error and ends with 2. The other two are
    // well formed and fail only when the database is opened, so they end with 1. The last path
    // lies below test.bmp, which is a regular file, so nothing can be created there.
    const struct {
        QStringList Args;
        int Exit;
        const char* Says;
    } cases[] = {
        {{"--database", "mysql://h/d"}, 2, "--database"},
        {{"--database", "sqlite:" + newer}, 1, "neuer"},
        {{"--database", "sqlite:" + dir.filePath("test.bmp/x.sqlite")}, 1, "test.bmp"},
    };
    // The window program has to end as well: if it stayed open to show the error, waitForFinished
    // would run out.
    for (const QStringList& command : {HeadlessProgram, WindowStarted})
        for (const auto& c : cases) {
            SCOPED_TRACE((command.join(' ') + ' ' + c.Args.join(' ')).toStdString());
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(dir.path());
            p.start(command[0], command.mid(1) + QStringList{"--port", "0"} + c.Args);
            ASSERT_TRUE(p.waitForFinished(15000));
            EXPECT_EQ(p.exitCode(), c.Exit);
            const std::string err = p.readAllStandardError().toStdString();
            EXPECT_NE(err.find(c.Says), std::string::npos) << err;
        }
    // Opened afresh after all six starts, so this reads what is on disk now and compares it with
    // the bytes from before the first.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Without --database the state folder's file is used; one that cannot be made costs a warning only.
TEST(Headless, DefaultDatabaseIsInTheStateFolder) {
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable);
        QTemporaryDir dir;
        // A regular file called "file" makes the path file/state impossible as a folder. This
        // fails for any user, whereas a folder without write permission would not stop root.
        QFile blocker(dir.filePath("file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        SmallCourse().save(dir.filePath("test.bmp"), "BMP");
        const QString state = usable ? dir.filePath("state") : dir.filePath("file/state");
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STATE_DIRECTORY", state);
        p.setProcessEnvironment(env);
        const quint16 port = FreePort();
        p.start(PUTTZENTRALE_HEADLESS_BIN, {"--port", QString::number(port)});
        std::string out;
        // The line about the database comes in both cases, so it marks the point where the start
        // has decided. The warning checked below must have been printed by then, since nothing
        // more is read.
        ASSERT_TRUE(WaitUntil([&] {
            out += p.readAllStandardOutput().toStdString();
            return out.find("Datenbank: ") != std::string::npos;
        })) << out;
        // A server without a database must still serve, so the greeting is asked in both cases.
        TTestConnection c(port);
        EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
        if (usable) {
            EXPECT_NE(out.find("Datenbank: sqlite:" + state.toStdString() + "/puttzentrale.sqlite (ok)"),
                      std::string::npos)
                << out;
            EXPECT_TRUE(QFile::exists(state + "/puttzentrale.sqlite"));
        } else {
            EXPECT_NE(out.find("es wird nichts aufgehoben"), std::string::npos) << out;
            EXPECT_NE(out.find("Datenbank: none (none)"), std::string::npos) << out;
        }
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(10000));
        // terminate sends SIGTERM on Unix. The exit code is 0 even where the state folder could
        // not be used, because that is no failed start.
        EXPECT_EQ(p.exitCode(), 0);
    }
}

// Rule: kill -9 in the middle of a round loses no game: the restarted
// server on the same port and database takes the player back by token, with
// the ball where it last rested and its strokes; the window program keeps
// its games the same way.
TEST(Headless, KillNineInTheMiddleOfARoundLosesNoGame) {
    for (const QStringList& command : {HeadlessProgram, WindowStarted}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        QTemporaryDir dir;
        HoleCourse().save(dir.filePath("test.bmp"), "BMP");
        const quint16 port = FreePort();
        // Both starts use the same arguments, port and database included, because a restarted
        // server takes back the tables of its own port. With no stroke limit and no shot clock,
        // only Anna's own stroke can change the game between the kill and the comparison.
        const QStringList args =
            command.mid(1) + QStringList{"--port",        QString::number(port),
                                         "--database",    "sqlite:" + dir.filePath("putt.sqlite"),
                                         "--max-strokes", "0",
                                         "--shot-clock",  "0"};
        // Starts P and reports whether it accepts connections. It is used for the first server and
        // for the restarted one, so both are held to the same condition.
        const auto start = [&](QProcess& P) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            P.setProcessEnvironment(env);
            P.setWorkingDirectory(dir.path());
            P.start(command[0], args);
            return WaitUntil([&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
                return probe.waitForConnected(100);
            });
        };
        std::string token, positions;
        {
            QProcess first;
            ASSERT_TRUE(start(first));
            TTestConnection c(port);
            EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(c.Ask("JOIN Anna"), "01 clBlue test.bmp");
            token = c.Ask("GETTOKEN").substr(3);
            EXPECT_EQ(c.Ask("START"), "00 OK");
            EXPECT_EQ(c.Ask("SHOT 30 20"), "00 OK");
            // She may shoot again only when her ball has come to rest. Asking for the positions
            // earlier would give a point on the way, which the restarted server could not match.
            ASSERT_TRUE(WaitUntil([&] { return c.Ask("CANSHOOT") == "06 YES"; }));
            positions = c.Ask("GETPOSITIONS");
            QThread::msleep(300); // the rest's state on its way to the file
            ::kill(pid_t(first.processId()), SIGKILL);
            // The dead process must be gone before the second one starts, since that needs the
            // same port and the same database file.
            ASSERT_TRUE(first.waitForFinished(10000));
        }
        QProcess second;
        // The time is only printed, from just before the start to the end of the checks. No limit
        // is set for it, so a slow machine does not fail the test.
        QElapsedTimer serving;
        serving.start();
        ASSERT_TRUE(start(second));
        TTestConnection c(port);
        EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
        // The token proves that this new connection is the same Anna, and she gets her old colour
        // back.
        EXPECT_EQ(c.Ask("JOIN Anna " + token), "01 clBlue test.bmp");
        EXPECT_EQ(c.Ask("GETSHOTS"), "07 1");
        EXPECT_EQ(c.Ask("GETPOSITIONS"), positions);
        EXPECT_EQ(c.Ask("ISSTARTED"), "06 YES");
        std::printf("restart serving again after %lld ms\n", static_cast<long long>(serving.elapsed()));
        second.terminate();
        EXPECT_TRUE(second.waitForFinished(10000));
    }
}

// Rule: bans with their players' names and mutes outlast kill -9, in the
// database and without one (the state folder's files): BANS shows what it
// showed before, a muted address still may not CHAT, everywhere or at the
// table it was muted at, and an UNMUTE after the restart is kept too.
TEST(Headless, ModerationOutlastsAKillNine) {
    // Each way of storing goes through three servers: the first makes the bans and mutes and is
    // killed, the second must still have them and takes one mute back before it is killed too, and
    // the third must know of both the mute that is left and the one that is gone.
    for (const char* database : {"sqlite", "none"}) {
        SCOPED_TRACE(database);
        QTemporaryDir dir;
        SmallCourse().save(dir.filePath("test.bmp"), "BMP");
        {
            QFile admin(dir.filePath("admin.txt"));
            ASSERT_TRUE(admin.open(QIODevice::WriteOnly));
            admin.write("aufsicht-9\n");
        }
        const quint16 port = FreePort();
        // The same arguments serve all three starts. The fixed port lets the clients find each of
        // them in the same place.
        const QStringList args{"--port",
                               QString::number(port),
                               "--admin-password-file",
                               dir.filePath("admin.txt"),
                               "--database",
                               std::string(database) == "none" ? "none"
                                                               : "sqlite:" + dir.filePath("putt.sqlite")};
        const auto start = [&](QProcess& P) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("STATE_DIRECTORY", dir.filePath("state")); // the files without a database
            P.setProcessEnvironment(env);
            P.setWorkingDirectory(dir.path());
            P.start(PUTTZENTRALE_HEADLESS_BIN, args);
            return WaitUntil([&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
                return probe.waitForConnected(100);
            });
        };
        // Being admin belongs to the connection, so it has to be gained again on every server.
        const auto admin = [&](TTestConnection& C) {
            EXPECT_EQ(C.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(C.Ask("ADMIN aufsicht-9"), "00 OK");
        };
        // Eve at Dora's table, muted there by Dora; Cid everywhere by the admin.
        const auto seat = [&](TTestConnection& Cid, TTestConnection& Eve) {
            EXPECT_EQ(Cid.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(Cid.Ask("JOIN Cid").substr(0, 2), "01");
            EXPECT_EQ(Eve.Ask("HELLO 1.0"), "00 OK");
            // On the first server Dora has already made this table. After a restart it may or may
            // not have come back, depending on the database, so both answers are fine as long as
            // Eve can enter it afterwards.
            const std::string made = Eve.Ask("NEWTABLE abends");
            EXPECT_TRUE(made == "00 OK" || made == "51 TABLE EXISTS") << made;
            EXPECT_EQ(Eve.Ask("TABLE abends"), "00 OK");
            EXPECT_EQ(Eve.Ask("JOIN Eve").substr(0, 2), "01");
        };
        std::string bans;
        {
            QProcess first;
            ASSERT_TRUE(start(first));
            TTestConnection boss(port), bea(port, "127.0.0.1", "127.0.0.2"),
                cid(port, "127.0.0.1", "127.0.0.3"), dora(port, "127.0.0.1", "127.0.0.4"),
                eve(port, "127.0.0.1", "127.0.0.5");
            admin(boss);
            EXPECT_EQ(dora.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(dora.Ask("NEWTABLE abends"), "00 OK");
            EXPECT_EQ(dora.Ask("JOIN Dora").substr(0, 2), "01");
            seat(cid, eve);
            EXPECT_EQ(bea.Ask("HELLO 1.0"), "00 OK");
            EXPECT_EQ(bea.Ask("JOIN Bea").substr(0, 2), "01");
            // Dora has no admin rights, so this mute counts only at her table. The admin's MUTE of
            // Cid below counts everywhere, and the two kinds have to be kept apart across the
            // restart.
            EXPECT_EQ(dora.Ask("MUTE Eve"), "00 OK");
            EXPECT_EQ(boss.Ask("BAN Bea 30 Spam"), "00 OK");
            EXPECT_EQ(boss.Ask("BAN 198.51.100.0/24"), "00 OK");
            EXPECT_EQ(boss.Ask("MUTE Cid"), "00 OK");
            bans = boss.Ask("BANS");
            // Bea was banned by name, but the entry shows her address together with the 30 and the
            // name. The range was given without a time and belongs to no player, so both of its
            // last fields are dashes. The reason "Spam" is not listed.
            EXPECT_EQ(bans, "18 127.0.0.2,30,Bea 198.51.100.0/24,-,-");
            EXPECT_EQ(cid.Ask("CHAT hallo"), "51 MUTED");
            EXPECT_EQ(eve.Ask("CHAT hallo"), "51 MUTED");
            QThread::msleep(300); // on its way to the database
            ::kill(pid_t(first.processId()), SIGKILL);
            ASSERT_TRUE(first.waitForFinished(10000));
        }
        {
            QProcess second;
            ASSERT_TRUE(start(second));
            TTestConnection boss(port), bea(port, "127.0.0.1", "127.0.0.2"),
                cid(port, "127.0.0.1", "127.0.0.3"), eve(port, "127.0.0.1", "127.0.0.5");
            std::string line;
            // A banned client is told so as soon as it connects, without asking anything. So the
            // line is read with NextLine; Ask would first send a request.
            EXPECT_TRUE(bea.NextLine(line));
            EXPECT_EQ(line, "51 BANNED");
            admin(boss);
            EXPECT_EQ(boss.Ask("BANS"), bans);
            seat(cid, eve);
            EXPECT_EQ(cid.Ask("CHAT hallo"), "51 MUTED");
            EXPECT_EQ(eve.Ask("CHAT hallo"), "51 MUTED");
            EXPECT_EQ(boss.Ask("UNMUTE Cid"), "00 OK");
            EXPECT_EQ(cid.Ask("CHAT wieder da"), "00 OK");
            // The UNMUTE needs a moment to reach the database or the files, or the kill would take
            // it along.
            QThread::msleep(300);
            ::kill(pid_t(second.processId()), SIGKILL);
            ASSERT_TRUE(second.waitForFinished(10000));
        }
        QProcess third;
        ASSERT_TRUE(start(third));
        TTestConnection cid(port, "127.0.0.1", "127.0.0.3"), eve(port, "127.0.0.1", "127.0.0.5");
        seat(cid, eve);
        // Only Cid's mute was lifted, so he may speak and Eve may not. This shows that the change
        // was kept without dropping the other entry.
        EXPECT_EQ(cid.Ask("CHAT immer noch da"), "00 OK");
        EXPECT_EQ(eve.Ask("CHAT hallo"), "51 MUTED");
        third.terminate();
        EXPECT_TRUE(third.waitForFinished(10000));
    }
}

// A fleet of three servers on one PostgreSQL: each lists the others' tables,
// TABLE of one elsewhere says where it is; a clean stop leaves at once, one
// killed drops out once its heartbeat is stale.
TEST(Headless, FleetOnOnePostgres) {
    // Without a PostgreSQL to start, the test is skipped with the reason and not failed.
    TTestPostgres cluster;
    if (!cluster.Ready())
        GTEST_SKIP() << "no PostgreSQL cluster: " << cluster.Why();
    ASSERT_TRUE(cluster.Create("fleet"));
    TTestFleet fleet(cluster, "fleet");
    std::string tables;
    // Waits until the list holds exactly the tables of the servers in Others. Entries from
    // elsewhere carry an "@" with the address, so counting these signs rules out one too many.
    // With Others empty, no "@" may be left. The last answer stays in tables for the failure
    // messages.
    const auto lists = [&](TTestConnection& C, const std::vector<std::size_t>& Others) {
        // The limit of 30 s has to be longer than the 15 s after which a killed server counts as
        // stale.
        return WaitUntil(
            [&] {
                tables = C.Ask("TABLES");
                std::size_t found = 0;
                for (const std::size_t o : Others)
                    found += tables.find(" main@" + fleet.Where(o) + ",0,0,1/1,open") != std::string::npos;
                return found == Others.size() &&
                       std::count(tables.begin(), tables.end(), '@') == long(Others.size());
            },
            30000);
    };
    ASSERT_TRUE(WaitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress(QHostAddress::LocalHost), fleet.Ports[0]);
        return probe.waitForConnected(100);
    }));
    TTestConnection c(fleet.Ports[0]);
    EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
    ASSERT_TRUE(lists(c, {1, 2})) << tables;
    EXPECT_EQ(tables.rfind("13 main,0,0,1/1,open ", 0), 0u) << "its own first: " << tables;
    EXPECT_EQ(c.Ask("TABLE main@" + fleet.Where(1)), "09 ELSEWHERE " + fleet.Where(1) + " main");
    // A known server with an unknown table and, on the next line, a known table name with an
    // unknown server: both parts have to match before a client is sent elsewhere.
    EXPECT_EQ(c.Ask("TABLE nix@" + fleet.Where(1)), "51 NO SUCH TABLE");
    EXPECT_EQ(c.Ask("TABLE main@127.0.0.1:9"), "51 NO SUCH TABLE");
    // After a clean stop the server must leave the list, and Others shrinks to the third one,
    // which is still running.
    fleet.Servers[1]->terminate();
    ASSERT_TRUE(fleet.Servers[1]->waitForFinished(10000));
    EXPECT_TRUE(lists(c, {2})) << tables;
    ::kill(pid_t(fleet.Servers[2]->processId()), SIGKILL);
    ASSERT_TRUE(fleet.Servers[2]->waitForFinished(10000));
    EXPECT_TRUE(lists(c, {})) << "stale after 15 s: " << tables;
    fleet.Servers[0]->terminate();
    EXPECT_TRUE(fleet.Servers[0]->waitForFinished(10000));
}

// What systemd hears on $NOTIFY_SOCKET: ready once it serves, signs of life for the watchdog, stopping.
TEST(Headless, TellsTheServiceManager) {
    QTemporaryDir dir;
    SmallCourse().save(dir.filePath("test.bmp"), "BMP");
    const std::string path = dir.filePath("notify").toStdString();
    // Non-blocking, so that the reading loop below ends when no message is waiting instead of
    // hanging. The socket is bound before the server starts, because a message sent to a path
    // nobody has bound would be lost.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    // Zeroed first: the path is copied without its end mark, and as it is shorter than the field,
    // the zeros behind it end the string.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::copy(path.begin(), path.end(), addr.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NOTIFY_SOCKET", QString::fromStdString(path));
    // In microseconds, so 0.2 s: short enough to hear a sign of life quickly.
    env.insert("WATCHDOG_USEC", "200000");
    p.setProcessEnvironment(env);
    const quint16 port = FreePort();
    p.start(PUTTZENTRALE_HEADLESS_BIN, {"--port", QString::number(port), "--database", "none"});
    std::string heard;
    // Reads every waiting datagram and then looks through all that was heard since the last clear.
    // A datagram may hold several settings, so What is searched for inside the text. The bar after
    // each one keeps two messages from running together into a false match.
    const auto hear = [&](const char* What) {
        return WaitUntil([&] {
            char buf[512];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                heard.append(buf, std::size_t(n)).push_back('|');
            return heard.find(What) != std::string::npos;
        });
    };
    EXPECT_TRUE(hear("READY=1")) << heard;
    TTestConnection c(port);
    EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK"); // ready means serving
    // Forgets what was read while waiting for READY, so that the sign of life must come in a later
    // read.
    heard.clear();
    EXPECT_TRUE(hear("WATCHDOG=1")) << heard;
    p.terminate();
    EXPECT_TRUE(hear("STOPPING=1")) << heard;
    EXPECT_TRUE(p.waitForFinished(10000));
    ::close(fd);
}

// Anything a client sends reaches the operator's terminal escaped and
// bounded; what it sends in a refused request not at all, only the reason.
TEST(HeadlessLog, EscapesWhatClientsSendAndLeavesRefusedLinesOut) {
    THeadless h;
    ASSERT_TRUE(h.Listening());
    TTestConnection c(h.Port);
    // The bytes would set a terminal's title and clear its screen if they were printed raw. As the
    // greeting is refused, they must not appear even in escaped form.
    EXPECT_EQ(c.Ask("HELLO \x1b]0;owned\x07\x1b[2J"), "ERROR-1.0");
    // An unknown command is refused without its name in the log, while HELLO, a known one, is
    // named. Its escaped form would contain \x01, which is what the search below looks for.
    EXPECT_EQ(c.Ask(std::string(4000, '\x01')), "98 UNKNOWN-COMMAND");
    EXPECT_EQ(c.Ask("JOIN J\xF6rg"), "01 clBlue test.bmp");
    // The reply to JOIN is the last line these requests cause, so the two refusals are in the text
    // before it.
    const std::string out =
        h.ReadUntil([](const std::string& o) { return o.find("01 clBlue") != std::string::npos; });
    EXPECT_NE(out.find("Abgewiesen: HELLO \u2192 ERROR-1.0 (127.0.0.1)"), std::string::npos) << out;
    EXPECT_NE(out.find("Abgewiesen: unbekannter Befehl \u2192 98 UNKNOWN-COMMAND (127.0.0.1)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("owned"), std::string::npos) << out;
    EXPECT_EQ(out.find("\\x01"), std::string::npos) << out;
    EXPECT_NE(out.find("JOIN J\u00f6rg from"), std::string::npos) << "Latin-1 is written as UTF-8";
    std::string rest = out;
    const std::vector<std::string> lines = SplitLines(rest, "\n");
    // The text has been split at the line ends, so no control character of any kind may be left
    // inside a line.
    for (const std::string& line : lines)
        for (const char ch : line)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << line;
    // The start, the course, where it listens, the descriptor limit, the database, two refusals, the join
    // and its reply.
    EXPECT_EQ(lines.size(), 9u);
}

// --log events: greetings, joins and starts, not the polls.
TEST(HeadlessLog, EventsLeaveOutThePolls) {
    THeadless h(true, {"--log", "events"});
    ASSERT_TRUE(h.Listening());
    TTestConnection c(h.Port);
    // Polls and events are mixed on purpose, with START last: once its reply is logged, the polls
    // before it would have been logged too.
    for (const char* request : {"HELLO 1.0", "GETPLAYERS", "JOIN Anna", "CANSHOOT", "GETPOSITIONS", "START"})
        c.Ask(request);
    const std::string out = h.ReadUntil([](const std::string& o) {
        // Searching for the reply from the place of START on is needed because HELLO has been
        // answered with 00 OK as well.
        const std::size_t start = o.find("START from");
        return start != std::string::npos && o.find("00 OK to", start) != std::string::npos;
    });
    EXPECT_NE(out.find("JOIN Anna from"), std::string::npos) << out;
    EXPECT_NE(out.find("START from"), std::string::npos) << out;
    EXPECT_EQ(out.find("GETPLAYERS"), std::string::npos) << out;
    EXPECT_EQ(out.find("CANSHOOT"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n05 "), std::string::npos) << out; // no position list
}

// Under an English locale the log speaks English: a game with a refusal, a
// lifted player, a round's end, a leave and the stop signal leaves no German
// word in it (wire bytes aside: the players here have English names).
TEST(HeadlessLog, EnglishUnderAnEnglishLocale) {
    // Finds any umlaut, or one of the listed words standing alone; the word boundaries keep "die"
    // from matching inside an English word such as "soldier".
    static const QRegularExpression german(QStringLiteral(
        "[äöüÄÖÜß]|\\b(der|die|das|und|oder|nicht|von|mit|ein|eine|wird|ist|Bahn|Bahnen|Kurs|Spiel|"
        "Runde|Tisch|Schl\\w*|Abgewiesen|Datenbank|Deskriptorgrenze|Zeilen?|Verbindung\\w*|"
        "Spieler)\\b"));
    const QByteArray before = qgetenv("PUTT_LANGUAGE");
    // Set in the test's own process, because THeadless hands a copy of that environment to the
    // server it starts. The old value is put back at the end for the tests that follow.
    qputenv("PUTT_LANGUAGE", "en");
    for (const QStringList& command : {WindowHeadless, HeadlessProgram}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        // The limits bring about both ways of being lifted, the stroke limit for Anna and the shot
        // clock for Bert, so that the log has a line for each.
        THeadless h(true, {"--max-strokes", "1", "--shot-clock", "1"}, -1, command, HoleCourse());
        ASSERT_TRUE(h.Listening());
        {
            TTestConnection a(h.Port), b(h.Port);
            EXPECT_EQ(a.Ask("HELLO 0.1"), "ERROR-1.0");
            EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
            EXPECT_EQ(b.Ask("JOIN Bert"), "01 clYellow test.bmp");
            EXPECT_EQ(b.Ask("START"), "00 OK");
            EXPECT_EQ(a.Ask("SHOT 10 0"), "00 OK");
            EXPECT_TRUE(WaitUntil([&] { return b.Ask("ISFINISHED") == "06 YES"; }));
        }
        // The block above has closed both connections. Waiting for the leave to be logged before
        // the signal keeps its line from being lost in the shutdown.
        std::string out =
            h.ReadUntil([](const std::string& o) { return o.find(" has left") != std::string::npos; });
        ::kill(pid_t(h.Process.processId()), SIGTERM);
        ASSERT_TRUE(h.Process.waitForFinished(15000));
        out += h.Process.readAllStandardOutput().toStdString();
        // One phrase for each kind of line. Without these, an empty log would pass the search for
        // German words.
        for (const char* english :
             {"Server started\n", "Course \u201c", "Listening on ", "Descriptor limit ",
              "Database: ", "Refused: HELLO", "is lifted after 1 stroke (stroke limit)", "s without a stroke",
              "Round over: ", " has left", "Signal SIGTERM: server stopping"})
            EXPECT_NE(out.find(english), std::string::npos) << english << "\n" << out;
        // Every match is reported, not only the first, so one run shows all the words that still
        // need a translation.
        for (auto m = german.globalMatch(QString::fromStdString(out)); m.hasNext();)
            ADD_FAILURE() << m.next().captured(0).toStdString() << " in\n" << out;
    }
    qputenv("PUTT_LANGUAGE", before);
}

// Nobody reads standard output: the game goes on, lines are dropped and
// counted once output flows again, and SIGTERM still stops the server.
TEST(HeadlessLog, UnreadOutputNeverBlocksTheGame) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The server gets the write end as its standard output, and the test keeps the read end
    // without reading. Once the pipe is full, a write to it can no longer finish.
    THeadless h(true, {}, pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_TRUE(h.Listening());
    TTestConnection c(h.Port);
    ASSERT_TRUE(c.Connected());
    // About 3 MB of log against a 64 KB pipe: far more than is kept.
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += "ISFINISHED\r\n";
    std::string reply;
    for (int round = 0; round < 40; ++round) {
        c.SendRaw(burst);
        // Each reply is awaited before the next burst goes out, so 40 times 1000 requests are
        // answered while the log has nowhere to go. If the thread that plays the game waited for
        // the output, this would stop at the round where the pipe filled up.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(c.NextLine(reply)) << "the server stalled at round " << round;
    }
    EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");

    // Read again: the writer goes on, and the next hand-over names the loss.
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    std::string out;
    char buf[65536];
    // The read end is non-blocking now, so the inner loop empties the pipe and returns. That makes
    // room, the server's writer gets on, and the line about the dropped ones arrives in a later
    // pass.
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
                out.append(buf, std::size_t(n));
            return out.find(" Zeilen verworfen") != std::string::npos;
        },
        10000));
    const std::size_t mark = out.find("Log: ");
    ASSERT_NE(mark, std::string::npos);
    // The 5 skips "Log: ", and stol stops at the first character after the number. The exact count
    // depends on timing, so only its size is checked.
    EXPECT_GT(std::stol(out.substr(mark + 5)), 1000);

    ::kill(pid_t(h.Process.processId()), SIGTERM);
    EXPECT_TRUE(h.Process.waitForFinished(15000));
    EXPECT_EQ(h.Process.exitCode(), 0);
    ::close(pipeFds[0]);
}

TEST(HeadlessLog, OutputThatStaysBlockedDoesNotHoldUpTheExit) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // This time the pipe is never read, not even at the end. The read end must stay open until the
    // server has gone, as closing it would make the writes fail instead of block.
    THeadless h(true, {}, pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_TRUE(h.Listening());
    TTestConnection c(h.Port);
    std::string burst;
    // At the roughly 75 bytes per request of the test before, 5000 polls make some 375 KB of log,
    // well over the 64 KB of a pipe, so output is stuck when the signal comes.
    for (int i = 0; i < 5000; ++i)
        burst += "ISFINISHED\r\n";
    c.SendRaw(burst);
    std::string reply;
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(c.NextLine(reply));
    ::kill(pid_t(h.Process.processId()), SIGTERM);
    EXPECT_TRUE(h.Process.waitForFinished(15000));
    EXPECT_EQ(h.Process.exitStatus(), QProcess::NormalExit);
    ::close(pipeFds[0]);
}

// A text as it comes in and as it must stand in the log.
struct TTextCase {
    std::string In;
    std::string Out;
};

TEST(LogText, EscapesWhatCouldActOnATerminal) {
    using namespace std::string_literals;
    // The input with a zero byte needs the s suffix, as a plain literal would end there. Some
    // inputs are split in two because \x takes in every hex digit that follows: "\x9b1m" would not
    // mean the byte 9b and then "1m". A backslash is doubled so that a client who types \x1b as
    // text cannot pass it off as an escaped byte.
    const std::vector<TTextCase> cases = {
        {"GETPLAYERS from 127.0.0.1:5", "GETPLAYERS from 127.0.0.1:5"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"a\0b\r\n\t\x7f"s, "a\\x00b\\x0d\\x0a\\x09\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"J\u00f6rg \u2026 \u20ac", "J\u00f6rg \u2026 \u20ac"}, // UTF-8 stays
        {"\xc2\x9b"
         "1m",
         "\\x9b1m"}, // C1 CSI, as its Latin-1 byte
        {"\xe2\x80\xae"
         "txt",
         "\\u202etxt"},    // bidi override
        {"\xf6", "\\xf6"}, // Latin-1 that was not converted
        {"\xc0\xaf \xed\xa0\x80 \xe2\x80",
         "\\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x80"},    // overlong, surrogate, cut short
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        std::string out;
        AppendLogText(out, c.In);
        EXPECT_EQ(out, c.Out) << c.In;
    }
}

TEST(LogText, WireBytesAreLatin1) {
    std::string line;
    // Two steps: AppendWire turns each Latin-1 byte into its UTF-8 character, and AppendLogText
    // then escapes what is unsafe. So F6 ends as a readable ö and A0 as a no-break space, while 1B
    // and the control character 9B are escaped.
    AppendWire(line, "J\xF6rg\x1b\x9b\xA0");
    std::string out;
    AppendLogText(out, line);
    EXPECT_EQ(out, "J\u00f6rg\\x1b\\x9b\u00a0");
}

// The cut takes the middle, between characters and escapes, keeps the end
// (the peer) and says how much is left out.
TEST(LogText, CutsLongLinesWithAMark) {
    const auto repeat = [](const std::string& S, std::size_t N) {
        std::string r;
        for (std::size_t i = 0; i < N; ++i)
            r += S;
        return r;
    };
    // The start gets up to 976 bytes of output and the end 48, with the mark on top; the mark
    // counts bytes of input. With 2000 control bytes, each 4 long when escaped, 244 and 12 fit, so
    // 2000 - 256 = 1744 are left out. In the case of "a" and 600 ö, the start stops at 1 + 487 * 2
    // = 975, since one more would cut a character in half, and 89 * 2 = 178 bytes go.
    const std::vector<TTextCase> cases = {
        {std::string(MaxLogText, 'a'), std::string(MaxLogText, 'a')},
        {std::string(5000, 'a'), std::string(976, 'a') + "… [3976 Bytes gekürzt] …" + std::string(48, 'a')},
        {std::string(2000, '\x01'), repeat("\\x01", 244) + "… [1744 Bytes gekürzt] …" + repeat("\\x01", 12)},
        {"a" + repeat("\u00f6", 600),
         "a" + repeat("\u00f6", 487) + "… [178 Bytes gekürzt] …" + repeat("\u00f6", 24)},
        {"ab" + repeat("\x02", 400) + " from 10.0.0.1:7",
         "ab" + repeat("\\x02", 243) + "… [149 Bytes gekürzt] …" + repeat("\\x02", 8) + " from 10.0.0.1:7"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendLogText(out, c.In);
        // Names the case by its length, since the inputs are too long to print.
        EXPECT_EQ(out, c.Out) << c.In.size() << " bytes";
    }
}

// What --log events keeps of a game: everything but the polls, refused shots and the
// text of refused requests.
TEST(LogKinds, EventsAreGreetingsJoinsStartsAcceptedShotsAndErrors) {
    TServerFixture f(false);
    TRecordingLog log;
    log.SetLevel(LogLevel("events"));
    TPuttzentrale::TOptions options;
    options.CoursePath = f.CoursePath;
    options.Listen = false;
    TPuttzentrale server(&log, options);
    std::string sink;
    // Listen is off, so there is no socket: the peer is attached by hand with an address and port,
    // its requests go in through Receive, and the replies land in sink.
    const TPeerId peer =
        server.Transport().Attach("10.0.0.1", 7, [&](std::string_view b) { sink.append(b); });
    // The flag tells whether the request's own line is kept. The second JOIN is kept though Anna
    // is already seated. Of the shots only the accepted one is: "1 x" is malformed, and the last
    // comes before the first ball has come to rest.
    const std::vector<std::pair<std::string, bool>> requests = {
        {"HELLO 1.0", true}, {"GETMAP", false},       {"GETCOLORS", false},  {"GETPLAYERS", false},
        {"JOIN Anna", true}, {"JOIN Anne", true},     {"ISSTARTED", false},  {"CANSHOOT", false},
        {"START", true},     {"SHOT 1 x", false},     {"SHOT 50 -30", true}, {"SHOT 50 -30", false},
        {"GETSHOTS", false}, {"GETPOSITIONS", false}, {"ISFINISHED", false}, {"FOO bar", false},
    };
    std::vector<std::string> expected;
    for (const auto& [request, event] : requests) {
        server.Transport().Receive(peer, request + "\r\n");
        if (event)
            expected.push_back(request + " from 10.0.0.1:7");
    }
    std::vector<std::string> requestsLogged;
    // Only lines about requests contain " from "; replies are logged with " to ". Comparing the
    // lists checks the order as well.
    for (const auto& l : log.Lines)
        if (l.find(" from ") != std::string::npos)
            requestsLogged.push_back(l);
    EXPECT_EQ(requestsLogged, expected);
    // Five requests are kept, each with its reply, and the unknown command adds one line: 2 * 5 +
    // 1 = 11. The refused shots leave nothing at all.
    EXPECT_EQ(log.Lines.size(), 2 * expected.size() + 1) << "each event keeps its reply";
    EXPECT_EQ(log.Lines.back(), "Abgewiesen: unbekannter Befehl \u2192 98 UNKNOWN-COMMAND (10.0.0.1)")
        << "a refusal leaves its reason";
    // A line about an error is neither request nor reply, and the level lets it through unchanged.
    log.Add("Fehler bei 10.0.0.1:7: Verbindung zurückgesetzt");
    EXPECT_EQ(log.Lines.back(), "Fehler bei 10.0.0.1:7: Verbindung zurückgesetzt");
    EXPECT_EQ(LogLevel("all"), TLog::TLevel::All);
}

} // namespace
