// The real game server core for tests: a recording log, the server on a
// small course in a temp dir (listening on a free loopback port or in-process
// only), and in-process connections that keep every reply.
#pragma once

#include "TestCourse.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"
#include "U_QtSchleife.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The server's log lines: requests read "<line> from <peer>", replies
// "<line> to <peer>", errors "Fehler bei <peer>: ...".
class TRecordingLog : public TLog {
public:
    void Add(std::string_view Line) override;
    // A line that is exactly Line.
    bool Contains(const std::string& Line) const;
    // How often exactly Request was received.
    int Requests(const std::string& Request) const;
    // An error line about the peer Id, one that names Reason when given.
    bool HasErrorFor(const std::string& Id, const std::string& Reason = {}) const;

    // Which lines are kept (empty: all); a flood of requests would fill a full log.
    std::function<bool(std::string_view Line)> Keep;
    std::string Watch;        // a peer id whose replies are counted, kept or not
    std::size_t Answered = 0; // replies logged to Watch
    std::vector<std::string> Lines;
};

// The one real server of the tests: its course "test.bmp" in a temp dir, its
// log recorded, on a free loopback port or in-process only. Fault tests,
// the motion over the network, the client's game state and the window tests
// all start it, each with its own options.
struct TServerFixture {
    struct TOptions {
        bool Listen = true; // false: in-process peers only
        std::int64_t RejoinGrace = TPuttzentrale::DefaultRejoinGrace;
        TRoundRules Rules{};           // the programs' defaults
        QImage Course = SmallCourse(); // saved as "test.bmp" in Dir
        QString CourseFile;            // copied there instead, when set
        std::string CourseSet;         // the server plays this file or folder instead, when set
        bool RealClock = false;        // the steady clock instead of Now
        bool Motion = false;           // balls moved every 50 ms, as the window does
        TServer::TLimits Limits{};
        TPuttzentrale::TAccess Access{};
        std::function<bool(std::string_view Line)> LogKeeps; // the log's Keep
        // The events log takes 500 lines at once, then 100 a second of the
        // server's clock: a test that looks for a line after more events moves
        // the clock or sets 0 (no bound).
        double LogRate = TLogBudget::DefaultRate;
        // Further course sets, each a copy of Course saved under this name in Dir.
        std::vector<std::string> MoreCourses{};
        int MaxTables = TPuttzentrale::DefaultMaxTables;
        int MaxPlayers = TPuttzentrale::DefaultMaxPlayers;
        TAblage* Store = nullptr; // rounds and best rounds kept there, when set
    };

    QTemporaryDir Dir;
    std::string CoursePath; // Dir's "test.bmp"
    TRecordingLog Log;
    std::int64_t Now = 0; // the server's clock in ms, moved by hand
    std::unique_ptr<TPuttzentrale> Server;
    std::unique_ptr<TQtSchleife> Drive; // the server's loop runs in the tests' Qt loop
    QTimer Motion;

    // As the program runs it: the shipped course, the steady clock, balls
    // moved every 50 ms.
    static TOptions Running();

    explicit TServerFixture(const TOptions& Options);
    explicit TServerFixture(bool Listen = true, std::int64_t RejoinGrace = TPuttzentrale::DefaultRejoinGrace,
                            const QImage& Course = SmallCourse());
    std::uint16_t Port() const { return Server->Transport().ListeningPort(); }
    // Motion steps until no ball rolls (at most Limit).
    void MoveUntilRest(int Limit = 500);
};

// One in-process connection that keeps every reply line.
class TLine {
public:
    TLine(TPuttzentrale& Server, int Port, const std::string& Address = "127.0.0.1");
    // Sends one request line; returns every reply line it produced, joined by
    // "|", "<none>" for none, "<unterminated>" after a reply without CR LF.
    std::string Ask(const std::string& Line);
    // The lines pushed since the last Ask or Pushed, joined by "|"; empty for none.
    std::string Pushed();
    void Drop() { FServer.Transport().Detach(FPeer); }
    TPeerId Peer() const { return FPeer; }

private:
    TPuttzentrale& FServer;
    TPeerId FPeer;
    std::string FOut;
};

struct TExchange {
    std::string Request;
    std::string Reply;
};

void Play(TLine& Line, const std::vector<TExchange>& Script);
