// The server window over real loopback connections: Start, Reset, the motion
// timer, failing starts and the bounded log.
#include "TestCourse.h"
#include "TestNet.h"
#include "U_Ablage.h"
#include "U_Formular.h"
#include "U_Gui_Server.h"
#include "U_Puttzentrale.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads the log as the operator sees it, one entry per text block of the box. This can be shorter
// than what TLogList keeps, because the box shows only the tail while nobody reads in it.
QStringList LogLines(const TForm1& Form) {
    QStringList lines;
    for (QTextBlock b = Form.M_Protokoll->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    if (lines == QStringList{QString()})
        lines.clear(); // an empty document still has one empty block
    return lines;
}

// The wanted state of the window after a step. Timer stands for two things at once: ExpectState
// wants the motion timer running and a server object present together, or neither.
struct TButtons {
    bool Start;
    bool Reset;
    bool Timer;
};

// The checks are non-fatal, so one call reports every control that deviates. In the braces of the
// callers the order is Start, Reset, Timer: a new window is {true, true, false}, a running one
// {false, true, true}, one after Reset {true, false, false}.
void ExpectState(const TForm1& Form, TButtons Want) {
    EXPECT_EQ(Form.B_StartServer->isEnabled(), Want.Start);
    EXPECT_EQ(Form.B_ResetServer->isEnabled(), Want.Reset);
    EXPECT_EQ(Form.Takt().Running(), Want.Timer);
    EXPECT_EQ(Form.Server() != nullptr, Want.Timer);
}

// Gives each test a window of its own over a private copy of the course, so a test may delete or
// damage that file without touching the shipped one.
class TServerGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FCourse = FDir.filePath("test.bmp");
        ASSERT_TRUE(QFile::copy(ShippedCourse(), FCourse));
        MakeForm(0);
    }

    // Replaces the window. The new one is built before the assignment destroys the old one, so
    // both exist for a moment; they do not compete for a port, since a window has no server until
    // Start. FMessages is not cleared here.
    void MakeForm(std::uint16_t Port, std::int64_t RejoinGrace = TPuttzentrale::DefaultRejoinGrace) {
        TForm1::TOptions options;
        options.Port = Port;
        options.RejoinGrace = RejoinGrace;
        options.CoursePath = FCourse.toStdString();
        options.Announce = false; // the log shows only what these tests do; the local network has its own
        FForm = std::make_unique<TForm1>(options);
        // The messages land in a list the tests can check. The lambda holds this, so the fixture
        // has to outlive the window.
        FForm->SetMessageSink([this](const QString& Text) { FMessages << Text; });
    }

    // The click is delivered before the call returns, so the new state can be checked on the next
    // line. A disabled button ignores it, just as it would ignore the operator.
    void Start() { QTest::mouseClick(FForm->B_StartServer, Qt::LeftButton); }
    void Reset() { QTest::mouseClick(FForm->B_ResetServer, Qt::LeftButton); }
    // Valid only while a server runs, because Server() is null before Start and after Reset. It
    // asks the transport for the port, since the option may be 0, which leaves the choice to the
    // system.
    std::uint16_t Port() const { return FForm->Server()->Transport().ListeningPort(); }
    // Waits until the log shows Count lines or more.
    bool LogReaches(int Count) {
        // Log lines reach the box in batches, so a client can have its reply before the box shows
        // it. Tests therefore wait here before they compare the log.
        return WaitUntil([&] { return LogLines(*FForm).size() >= Count; });
    }

    QTemporaryDir FDir;
    QString FCourse;
    QStringList FMessages;
    // Declared last and so destroyed first: the window goes while the message list its sink writes
    // to and the folder with its course still exist.
    std::unique_ptr<TForm1> FForm;
};

TEST_F(TServerGui, StartListensAndLogsEveryRequest) {
    ExpectState(*FForm, {true, true, false});
    Start();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("\n").toStdString();
    ExpectState(*FForm, {false, true, true});

    TTestConnection client(Port());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask("HELLO 1.0"), "00 OK");
    // Three lines: the start line, the request and the reply.
    ASSERT_TRUE(LogReaches(3));
    // The client's own end of the connection is the peer the server sees, so its local port is the
    // one in the log.
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(client.LocalPort());
    EXPECT_EQ(LogLines(*FForm),
              (QStringList{"Server ist gestartet", "HELLO 1.0 from " + peer, "00 OK to " + peer}));
}

// Reset before any Start only disables itself and clears the log.
TEST_F(TServerGui, ResetBeforeStartOnlyDisablesItself) {
    // Text that never went through the log list shows that Reset empties the box itself.
    FForm->M_Protokoll->setPlainText("typed by the operator");
    Reset();
    ExpectState(*FForm, {true, false, false});
    EXPECT_EQ(LogLines(*FForm), QStringList{});
}

// Reset must free the port: the next Start listens on the same one again,
// with a new empty table and a log that holds only its own first line.
TEST_F(TServerGui, StartResetStartGivesAFreshServerOnTheSamePort) {
    // A fixed number is needed here: with port 0 every Start could get another port, and a port
    // that was never released would go unnoticed.
    const std::uint16_t port = FreePort();
    MakeForm(port);
    Start();
    ASSERT_EQ(Port(), port);
    {
        TTestConnection client(port);
        EXPECT_EQ(client.Ask("JOIN anna"), "01 clBlue test.bmp");
        EXPECT_EQ(client.Ask("START"), "00 OK");
        // Five lines: the start line plus request and reply for JOIN and for START. Waiting for
        // them makes sure that Reset has something to clear.
        ASSERT_TRUE(LogReaches(5));
        Reset();
        ExpectState(*FForm, {true, false, false});
        EXPECT_EQ(LogLines(*FForm), QStringList{});
        // The client object is still alive at this point, so the close has to come from the
        // server.
        EXPECT_TRUE(client.WaitClosed());
    }
    Start();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("\n").toStdString();
    ExpectState(*FForm, {false, true, true});
    ASSERT_EQ(Port(), port);
    ASSERT_TRUE(LogReaches(1));
    EXPECT_EQ(LogLines(*FForm), QStringList{"Server ist gestartet"});

    // The old table had a player and a started game. A bare 04 without names and 55 NO show that
    // neither came over.
    TTestConnection client(port);
    EXPECT_EQ(client.Ask("GETPLAYERS"), "04");
    EXPECT_EQ(client.Ask("ISSTARTED"), "55 NO");
}

// Rule: the window keeps the games as the server without one does: closing
// it keeps every table for the next Start on its port; Reset is a fresh
// start, nothing comes back.
TEST_F(TServerGui, ClosingKeepsTheGamesResetForgetsThem) {
    TAblage::TOptions o;
    o.Address = *ParseDatabaseAddress("sqlite:" + FDir.filePath("putt.sqlite").toStdString()).Address;
    o.Server = "window";
    // The store outlives both windows, which get only a pointer to it. What the second window
    // knows of the first one's game has to come through here.
    TAblage store(o);
    const std::uint16_t port = FreePort();
    // Acts as a program start does: a new window on the same port, the store attached before
    // Start, so that Start finds the kept tables.
    const auto open = [&] {
        MakeForm(port);
        FForm->SetStore(&store);
        Start();
        // A failing ASSERT leaves only this lambda; the test itself goes on after the call.
        ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join("\n").toStdString();
    };
    open();
    EXPECT_TRUE(WaitUntil([&] {
        return LogLines(*FForm).contains("Datenbank: sqlite:" + FDir.filePath("putt.sqlite") + " (ok)");
    })) << LogLines(*FForm).join("\n").toStdString();
    std::string token;
    {
        // This client leaves at the end of the block, before the window closes, so the game is
        // kept at a table with nobody connected.
        TTestConnection c(port);
        EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
        EXPECT_EQ(c.Ask("JOIN anna"), "01 clBlue test.bmp");
        // Cuts off the two-digit code and the blank after it and keeps the token alone.
        token = c.Ask("GETTOKEN").substr(3);
        EXPECT_EQ(c.Ask("START"), "00 OK");
    }
    FForm.reset(); // the window closed
    open();
    {
        TTestConnection c(port);
        // Asked before anyone joins, so the yes can come only from the kept game.
        EXPECT_EQ(c.Ask("ISSTARTED"), "06 YES");
        EXPECT_EQ(c.Ask("HELLO 1.0"), "00 OK");
        // The token handed out under the first window must count under the second and bring Anna
        // back with her colour.
        EXPECT_EQ(c.Ask("JOIN anna " + token), "01 clBlue test.bmp");
    }
    // Store and port stay the same for the next Start, so a table that Reset had left in the store
    // would show up as 06 YES.
    Reset();
    Start();
    {
        TTestConnection c(port);
        EXPECT_EQ(c.Ask("ISSTARTED"), "55 NO");
    }
    FForm.reset(); // before the store it writes into
}

TEST_F(TServerGui, TimerMovesBallsUntilResetClosesEveryConnection) {
    Start();
    std::vector<std::unique_ptr<TTestConnection>> clients;
    for (const char* name : {"anna", "bert", "carl"}) {
        clients.push_back(std::make_unique<TTestConnection>(Port()));
        // Only the code is compared, because the rest of the reply names a colour that depends on
        // who has joined before.
        ASSERT_EQ(clients.back()->Ask(std::string("JOIN ") + name).substr(0, 2), "01");
    }
    TTestConnection& shooter = *clients.front();
    ASSERT_EQ(shooter.Ask("START"), "00 OK");
    // Taken before the shot, so that a later difference can only be the ball's motion.
    const std::string before = shooter.Ask("GETPOSITIONS");
    ASSERT_EQ(shooter.Ask("SHOT 30 0"), "00 OK");
    // Nothing but the window's timer moves the ball.
    EXPECT_TRUE(WaitUntil([&] { return shooter.Ask("GETPOSITIONS") != before; }));

    Reset();
    ExpectState(*FForm, {true, false, false});
    for (auto& c : clients)
        EXPECT_TRUE(c->WaitClosed()) << "a client kept its connection after Reset";
    // No late motion step runs on a freed server.
    QTest::qWait(150);
    // The wait before this runs the event loop, so a timer event still queued at Reset would have
    // fired by now.
    ExpectState(*FForm, {true, false, false});
}

// Lines that were still waiting for their batch must not reappear after Reset.
TEST_F(TServerGui, ResetDuringAFloodTakesEffectAtOnce) {
    Start();
    TTestConnection flood(Port());
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += "GETPLAYERS\r\n";
    // Each poll sends another 2000 requests, so that plenty are still under way when Reset comes.
    // The limit of 100 has to stay below TLogList::TailLines: the unfocused box never shows more
    // than that, and the wait would not end.
    ASSERT_TRUE(WaitUntil([&] {
        if (flood.Connected())
            flood.SendRaw(burst);
        return LogLines(*FForm).size() > 100;
    }));
    FForm->Log().Add("still waiting for its batch"); // whatever the flood left pending
    Reset();
    EXPECT_TRUE(flood.WaitClosed());
    // Two flush intervals and a margin: a flush that was armed before Reset would have run by now
    // and put its lines back.
    QTest::qWait(2 * TLogList::FlushInterval + 50);
    EXPECT_EQ(LogLines(*FForm), QStringList{});
    ExpectState(*FForm, {true, false, false});
}

// One way for Start to fail. Name is also the key by which the test prepares the failure: any name
// other than the first two it compares with ends up damaging the course file.
struct TStartFailureCase {
    const char* Name;
    const char* Expected; // part of the message
    bool ResetFirst;      // from the state after Reset, where Reset is disabled
};

// TServerGui is a plain fixture without a parameter, so the parameter interface is mixed in here.
class TStartFailure : public TServerGui, public ::testing::WithParamInterface<TStartFailureCase> {};

// A failed start must give exactly one message and leave buttons, timer and log as they were
// before the click.
TEST_P(TStartFailure, ShowsTheReasonAndChangesNothing) {
    const TStartFailureCase& c = GetParam();
    // Stands outside the branches so that it keeps its port taken until the test ends.
    QTcpServer blocker;
    const std::string name = c.Name;
    if (name == "port taken") {
        ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
        MakeForm(blocker.serverPort());
    } else if (name == "course missing") {
        // The window already exists with this path. The failure still has to show at Start, which
        // therefore reads the course anew.
        ASSERT_TRUE(QFile::remove(FCourse));
    } else {
        QFile f(FCourse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("this is no bitmap");
    }
    if (c.ResetFirst)
        Reset();
    // Stands for an earlier log: a failed start may neither clear it nor add to it.
    FForm->M_Protokoll->setPlainText("earlier line");
    // Start is on in both cases, while Reset is off when it was clicked just before: ResetFirst
    // gives {true, false, false}.
    const TButtons before{true, !c.ResetFirst, false};

    Start();
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QString::fromUtf8(c.Expected))) << FMessages[0].toStdString();
    ExpectState(*FForm, before);
    // Waits past one flush, so that a line logged by the failing start would be in the box.
    QTest::qWait(TLogList::FlushInterval + 50);
    EXPECT_EQ(LogLines(*FForm), QStringList{"earlier line"});
}

INSTANTIATE_TEST_SUITE_P(Cases, TStartFailure,
                         ::testing::Values(TStartFailureCase{"port taken", "Port", false},
                                           TStartFailureCase{"course missing", "Kurs", false},
                                           TStartFailureCase{"course unreadable", "Kurs", false},
                                           TStartFailureCase{"port taken", "Port", true},
                                           TStartFailureCase{"course missing", "Kurs", true}),
                         [](const auto& Info) {
                             // A test name may hold only letters, digits and underscores, so
                             // blanks are replaced: "port taken" becomes port_taken.
                             std::string n = Info.param.Name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             // The suffix keeps the names unique, as two of the failures are
                             // listed with and without a Reset before them.
                             return n + (Info.param.ResetFirst ? "_after_reset" : "");
                         });

// In English the reasons under the message are English too: the course
// loader's, the password file's and the listening socket's.
TEST_F(TServerGui, StartFailureReasonsInEnglish) {
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/Puttzentrale_en.qm")) << "built into the window library";
    // Works on the whole application, so it has to be taken out again at the end: other tests here
    // compare German texts.
    QCoreApplication::installTranslator(&english);
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    const QString missing = FDir.filePath("missing.bmp");
    const QString junk = FDir.filePath("junk.bmp");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no bitmap");
    }
    // Each case spoils one thing and leaves the rest in order: port 0 always finds a free one, and
    // an empty PasswordFile means none is used. Expected is only a part of the message.
    const struct {
        QString Course;
        std::uint16_t Port;
        QString PasswordFile;
        QString Expected;
    } cases[] = {
        {missing, 0, {}, "Course \u201c" + missing + "\u201d: not found"},
        {junk, 0, {}, "cannot be loaded: not a bitmap file (the mark \u201cBM\u201d is missing)"},
        {FCourse,
         blocker.serverPort(),
         {},
         QString(", port %1 cannot be opened: the port is already in use").arg(blocker.serverPort())},
        // The port is not to blame for a password file.
        {FCourse, 0, missing,
         "The server cannot be started.\n\nThe password file \u201c" + missing +
             "\u201d cannot be read: file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        // Set up by hand rather than through MakeForm, which knows neither another course nor a
        // password file.
        TForm1::TOptions options;
        options.Port = c.Port;
        options.CoursePath = c.Course.toStdString();
        options.Access.PasswordFile = c.PasswordFile.toStdString();
        FForm = std::make_unique<TForm1>(options);
        // Drops the message of the case before, as the count below has to be one for each case.
        FMessages.clear();
        FForm->SetMessageSink([this](const QString& Text) { FMessages << Text; });
        Start();
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_TRUE(FMessages[0].contains(c.Expected)) << FMessages[0].toStdString();
        // The message is put together from several parts, so a matching English part does not rule
        // out a German one beside it.
        EXPECT_FALSE(FMessages[0].contains("kann nicht")) << FMessages[0].toStdString();
    }
    QCoreApplication::removeTranslator(&english);
}

struct TLogCase {
    int Batches;
    int LinesPerBatch;
};

// Needs no window or server: the list works on any text box.
class TLogCap : public ::testing::TestWithParam<TLogCase> {};

// The list keeps exactly the newest lines, however they were batched.
TEST_P(TLogCap, KeepsOnlyTheNewestLines) {
    const TLogCase c = GetParam();
    QPlainTextEdit view;
    TLogList log(&view);
    // Counts on across the batches, so that each line's text is its own index and a gap or a wrong
    // order shows at once.
    int n = 0;
    for (int b = 0; b < c.Batches; ++b) {
        for (int i = 0; i < c.LinesPerBatch; ++i)
            log.Add("line " + std::to_string(n++));
        log.Flush();
    }
    const int kept = std::min(n, TLogList::MaxLines);
    ASSERT_EQ(log.Lines().size(), std::size_t(kept));
    EXPECT_EQ(log.Lines().front(), "line " + std::to_string(n - kept));
    EXPECT_EQ(log.Lines().back(), "line " + std::to_string(n - 1));
    // The box shows the newest lines, at most the tail.
    const int shown = std::min(kept, TLogList::TailLines);
    // An empty box also counts one block, so this comparison needs at least one line in every
    // case.
    EXPECT_EQ(view.blockCount(), shown);
    EXPECT_EQ(view.document()->firstBlock().text().toStdString(), "line " + std::to_string(n - shown));
    EXPECT_EQ(view.document()->lastBlock().text().toStdString(), "line " + std::to_string(n - 1));
}

// While the operator reads in the box it holds every kept line and stands still.
TEST(LogList, ReadingShowsEverythingAndHoldsStill) {
    QWidget form;
    // A place for the focus to go: whether the box has it decides between the tail and the full
    // list.
    QPushButton* other = new QPushButton(&form);
    QPlainTextEdit* view = new QPlainTextEdit(&form);
    view->move(0, 40);
    TLogList log(view);
    form.show();
    // Focus only arrives in a window that is really shown, so the test cannot go on before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    for (int i = 0; i < 500; ++i)
        log.Add("line " + std::to_string(i));
    log.Flush();
    EXPECT_EQ(view->blockCount(), TLogList::TailLines);

    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }));
    // Taking the focus is enough to fill the box with all 500 lines; no new line is needed.
    EXPECT_EQ(view->blockCount(), 500);
    log.Add("line 500");
    QTest::qWait(TLogList::FlushInterval + 50);
    // The new line is kept in the list, which now has 501, but the box stays at 500 as long as it
    // has the focus.
    EXPECT_EQ(view->blockCount(), 500);
    EXPECT_EQ(log.Lines().size(), 501u);

    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }));
    // Losing the focus brings the tail back, now including the line that was held back.
    EXPECT_EQ(view->blockCount(), TLogList::TailLines);
    EXPECT_EQ(view->document()->lastBlock().text(), QStringLiteral("line 500"));
}

// Long lines cannot make the ring big: it is bounded in bytes as well as in
// lines, and the box shows every line as escaped text.
TEST(LogList, BoundedInBytesAndShowsEscapedText) {
    QPlainTextEdit view;
    TLogList log(&view);
    // Each control byte is shown as the four characters \x01, so 4090 of them would grow to 16360.
    // The limit on a line therefore has to hold for the escaped text.
    for (int i = 0; i < TLogList::MaxLines; ++i)
        log.Add(std::to_string(i) + std::string(4090, '\x01'));
    // Adds up the cost independently, text plus a fixed LineCost for each line, to check the
    // running count that Bytes() returns.
    std::size_t bytes = 0;
    for (const auto& line : log.Lines()) {
        EXPECT_LE(line.size(), MaxLogText + 40);
        bytes += line.size() + TLogList::LineCost;
    }
    EXPECT_EQ(log.Bytes(), bytes);
    EXPECT_LE(log.Bytes(), TLogList::MaxBytes);
    // The unused rest has to be smaller than about one full line; otherwise lines were dropped
    // that still had room.
    EXPECT_GT(log.Bytes(), TLogList::MaxBytes - MaxLogText - 100) << "the bound is not hit too early";
    // Eight characters are four digits and the four of \x01, so this comparison holds only while
    // MaxLines - 1 has four digits.
    EXPECT_EQ(log.Lines().back().substr(0, 8), std::to_string(TLogList::MaxLines - 1) + "\\x01");

    log.Add("JOIN J\u00f6rg\x1b[2J from 10.0.0.1:7");
    log.Flush();
    // The letter outside ASCII stays readable, while the escape byte becomes plain text and can no
    // longer act as a control sequence.
    EXPECT_EQ(view.document()->lastBlock().text(),
              QString::fromUtf8("JOIN J\u00f6rg\\x1b[2J from 10.0.0.1:7"));
    log.Clear();
    EXPECT_EQ(log.Bytes(), 0u);
}

// Covers one exact fill of the list, an overflow within one batch, an overflow across batches (5
// times 4000 is 20000 lines) and many tiny batches.
INSTANTIATE_TEST_SUITE_P(Cases, TLogCap,
                         ::testing::Values(TLogCase{1, 500}, TLogCase{1, TLogList::MaxLines},
                                           TLogCase{1, 25000}, TLogCase{5, 4000}, TLogCase{30, 1}));

// Lines reach the view without an explicit flush, and at the cap over the network too.
TEST_F(TServerGui, LogOverTheNetworkStaysWithinTheCap) {
    Start();
    TTestConnection client(Port());
    std::string burst;
    // Every request logs two lines, itself and its reply, so this makes twice MaxLines and the
    // list has to drop about half.
    for (int i = 0; i < TLogList::MaxLines; ++i)
        burst += "ISFINISHED\r\n";
    client.SendRaw(burst);
    // The default course has a hole: a connection without a player has not holed out.
    const QString last = QStringLiteral("55 NO to 127.0.0.1:%1").arg(client.LocalPort());
    // Reading every reply makes sure that the server has handled all requests before the log is
    // judged.
    std::string reply;
    for (int i = 0; i < TLogList::MaxLines; ++i)
        ASSERT_TRUE(client.NextLine(reply, 10000)) << "reply " << i;
    ASSERT_TRUE(WaitUntil([&] { return FForm->M_Protokoll->document()->lastBlock().text() == last; }));
    EXPECT_EQ(FForm->Log().Lines().size(), std::size_t(TLogList::MaxLines));
    EXPECT_EQ(FForm->M_Protokoll->blockCount(), TLogList::TailLines);
}

// The caption names the port the server listens on, not the default.
TEST_F(TServerGui, StartCaptionNamesThePortInUse) {
    const std::uint16_t port = FreePort();
    MakeForm(port);
    const QString caption = QStringLiteral("Starte Server (Port %1)").arg(port);
    EXPECT_EQ(FForm->B_StartServer->text(), caption);
    Start();
    EXPECT_EQ(FForm->B_StartServer->text(), caption);
    Reset();

    MakeForm(0); // any free port: known once it listens
    EXPECT_EQ(FForm->B_StartServer->text(), QStringLiteral("Starte Server (freier Port)"));
    Start();
    EXPECT_EQ(FForm->B_StartServer->text(), QStringLiteral("Starte Server (Port %1)").arg(Port()));
    // The port is known only now and can have five digits, so the button has to be wide enough for
    // the longer caption.
    EXPECT_LE(FForm->B_StartServer->sizeHint().width(), FForm->B_StartServer->width());
    Reset();
    // The number is taken back, since the next Start may be given another port.
    EXPECT_EQ(FForm->B_StartServer->text(), QStringLiteral("Starte Server (freier Port)"));
}

// Nicknames arrive in Latin-1, the protocol's encoding; the server's own
// German messages show their umlauts too.
TEST_F(TServerGui, LogShowsLatin1Text) {
    Start();
    TTestConnection client(Port()), bad(Port());
    EXPECT_EQ(client.Ask("JOIN J\xf6rg"), "01 clBlue test.bmp");
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(client.LocalPort());
    const QString badPeer = QStringLiteral("127.0.0.1:%1").arg(bad.LocalPort());
    // Ten bytes more than a line may have, and no line end: the server has to log an error for
    // this client and close it.
    bad.SendRaw(std::string(TServer::MaxLine + 10, 'x'));
    EXPECT_TRUE(bad.WaitClosed());
    // Four lines: the start line, the JOIN, its reply and the error about the other client.
    ASSERT_TRUE(WaitUntil([&] { return LogLines(*FForm).size() >= 4; }));
    const QStringList lines = LogLines(*FForm);
    EXPECT_TRUE(lines.contains(QStringLiteral("JOIN J\u00f6rg from ") + peer))
        << lines.join("\n").toStdString();
    // Searches all lines, because the order in which two connections reach the log is not fixed.
    bool umlaut = false;
    for (const QString& l : lines)
        umlaut |= l.startsWith(QStringLiteral("Fehler bei ") + badPeer) &&
                  l.contains(QStringLiteral("l\u00e4nger"));
    EXPECT_TRUE(umlaut) << lines.join("\n").toStdString();
}

// The window's grace period reaches the server: with 0 an empty game ends at once.
TEST_F(TServerGui, RejoinGraceReachesTheServer) {
    // The second argument is the grace period, the first leaves the port free.
    MakeForm(0, 0);
    Start();
    {
        // The only player leaves at the end of this block, which empties a started game.
        TTestConnection a(Port());
        EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
        EXPECT_EQ(a.Ask("START"), "00 OK");
    }
    TTestConnection b(Port());
    // Asks repeatedly, because the server learns of the closed connection only some time after the
    // client is gone.
    EXPECT_TRUE(WaitUntil([&] { return b.Ask("ISSTARTED") == "55 NO"; }));
}

TEST(ServerGuiLayout, CaptionsFitAndControlsStayInside) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (QPushButton* b : {form.B_StartServer, form.B_ResetServer}) {
        const QFontMetrics m(b->font());
        // The 8 pixels leave some room between the text and the button's edges.
        EXPECT_LE(m.horizontalAdvance(b->text()) + 8, b->width()) << b->text().toStdString();
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        EXPECT_LE(m.height(), b->height());
    }
    // The list type is spelled out because the pointers are of different widget classes and no
    // common type could be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.B_StartServer, form.B_ResetServer, form.M_Protokoll})
        EXPECT_TRUE(form.rect().contains(w->geometry())) << w->metaObject()->className();
    EXPECT_FALSE(form.B_StartServer->geometry().intersects(form.B_ResetServer->geometry()));
    EXPECT_FALSE(form.B_ResetServer->geometry().intersects(form.M_Protokoll->geometry()));
}

// The title names the port; the list grows with the window, which keeps
// its size for the next start; "Nur Ereignisse" hides the polls and brings
// them back, with nothing lost.
TEST_F(TServerGui, TitleGrowingLogEventsOnlyAndRememberedSize) {
    EXPECT_EQ(FForm->windowTitle(), "Puttzentrale \u2014 freier Port");
    FForm->show();
    Start();
    ASSERT_NE(FForm->Server(), nullptr);
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Puttzentrale \u2014 Port %1").arg(Port()));
    const QSize small = FForm->M_Protokoll->size();
    FForm->resize(700, 500);
    QCoreApplication::processEvents();
    // The box must take up the whole extra width: 700 minus the width the window starts with. For
    // the height a lower bound is enough.
    EXPECT_EQ(FForm->M_Protokoll->width(), small.width() + 700 - Protokoll::ClientSize(311, 271).width());
    EXPECT_GT(FForm->M_Protokoll->height(), small.height() + 200);
    EXPECT_TRUE(FForm->rect().contains(FForm->M_Protokoll->geometry()));

    TTestConnection client(Port());
    ASSERT_TRUE(client.Connected());
    client.Ask("HELLO 1.0");
    client.Ask("ISSTARTED");
    client.Ask("ISSTARTED");
    // Only the request lines contain the word; the replies read "55 NO to" and the peer. Two
    // matches thus mean both polls have arrived.
    ASSERT_TRUE(WaitUntil([&] { return LogLines(*FForm).filter("ISSTARTED").size() >= 2; }));
    const int all = int(LogLines(*FForm).size());
    FForm->C_NurEreignisse->setChecked(true);
    EXPECT_TRUE(LogLines(*FForm).filter("ISSTARTED").isEmpty());
    EXPECT_FALSE(LogLines(*FForm).filter("HELLO").isEmpty()) << "events stay";
    FForm->C_NurEreignisse->setChecked(false);
    // The count has to match the one before, so hiding may only affect the view and not the kept
    // lines.
    EXPECT_EQ(int(LogLines(*FForm).size()), all);

    // The size must be stored by closing the window: MakeForm builds the new one before the old
    // one is destroyed, so storing it in the destructor would be too late.
    FForm->close();
    MakeForm(0);
    EXPECT_EQ(FForm->size(), QSize(700, 500));
}

TEST(ServerGuiLayout, TabGoesStartLogReset) {
    TForm1 form;
    form.show();
    // Keyboard focus needs an active window, not just a visible one.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.B_StartServer->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(form.C_NurEreignisse));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.M_Protokoll);
    // A QPlainTextEdit takes Tab as a character unless it is told to pass the focus on, which is
    // what this step checks.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.B_ResetServer);
    EXPECT_EQ(form.M_Protokoll->toPlainText(), QString()) << "Tab went into the log instead of moving on";
}

} // namespace
