/*
 * Runs the real server inside the test process, records its log and lets tests talk to it through
 * peers that need no socket. TServerFixture writes the course file first, then fills the server's
 * options, creates the server on its log and ties the server's loop to Qt's. Unless RealClock is
 * set, time stands still until a test moves Now. A TLine hands request bytes to the transport and
 * reads the answer from the buffer its callback fills; Play checks a whole script that way.
 */
#include "TestServer.h"

#include "TestLines.h"

#include <QFile>

#include <algorithm>

void TRecordingLog::Add(std::string_view Line) {
    const std::string tail = " to " + Watch;
    if (!Watch.empty() && Line.size() >= tail.size() && Line.substr(Line.size() - tail.size()) == tail)
        ++Answered;
    if (!Keep || Keep(Line))
        Lines.emplace_back(Line);
}

bool TRecordingLog::Contains(const std::string& Line) const {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

int TRecordingLog::Requests(const std::string& Request) const {
    // The " from " keeps longer requests out: "JOIN" does not count "JOIN Anna from ...". Lines
    // dropped by Keep are not seen here.
    const std::string prefix = Request + " from ";
    return int(std::count_if(Lines.begin(), Lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

bool TRecordingLog::HasErrorFor(const std::string& Id, const std::string& Reason) const {
    const std::string prefix = "Fehler bei " + Id + ":";
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) {
        // An empty Reason is found in every string, so then the prefix alone decides.
        return l.rfind(prefix, 0) == 0 && l.find(Reason) != std::string::npos;
    });
}

TServerFixture::TOptions TServerFixture::Running() {
    TOptions options;
    options.CourseFile = ShippedCourse();
    options.RealClock = true;
    options.Motion = true;
    return options;
}

TServerFixture::TServerFixture(const TOptions& Options) {
    Log.Keep = Options.LogKeeps;
    CoursePath = Dir.filePath("test.bmp").toStdString();
    const bool written = Options.CourseFile.isEmpty()
                             ? Options.Course.save(QString::fromStdString(CoursePath), "BMP")
                             : QFile::copy(Options.CourseFile, QString::fromStdString(CoursePath));
    // ADD_FAILURE marks the test as failed but does not leave the constructor; the server is still
    // created.
    if (!written)
        ADD_FAILURE() << "course not written to " << CoursePath;
    TPuttzentrale::TOptions options;
    // Port 0 lets the system choose a free port, which Port() reads back.
    options.Port = 0;
    options.CoursePath = Options.CourseSet.empty() ? CoursePath : Options.CourseSet;
    options.Listen = Options.Listen;
    options.RejoinGrace = Options.RejoinGrace;
    options.Rules = Options.Rules;
    options.Limits = Options.Limits;
    options.Access = Options.Access;
    options.LogRate = Options.LogRate;
    for (const std::string& name : Options.MoreCourses) {
        const QString path = Dir.filePath(QString::fromStdString(name));
        if (!Options.Course.save(path, "BMP"))
            ADD_FAILURE() << "course not written to " << path.toStdString();
        options.Tables.MoreCourses.push_back(path.toStdString());
    }
    options.Tables.MaxTables = Options.MaxTables;
    options.Tables.MaxPlayers = Options.MaxPlayers;
    options.Store = Options.Store;
    // Now is read through this at each call, so setting it to 5000 puts the server at 5000 ms at
    // once. The fixture must therefore stay at its address.
    if (!Options.RealClock)
        options.Clock = [this] { return Now; };
    Server = std::make_unique<TPuttzentrale>(&Log, options);
    // Drive is built on the server's loop, so it is made after Server and, being declared later,
    // destroyed before it.
    Drive = std::make_unique<TQtSchleife>(Server->Transport().Loop());
    if (Options.Motion) {
        QObject::connect(&Motion, &QTimer::timeout, [this] { Server->MoveBalls(); });
        Motion.start(50);
    }
}

// The lambda is called on the spot, because the options must be complete before the other
// constructor gets them.
TServerFixture::TServerFixture(bool Listen, std::int64_t RejoinGrace, const QImage& Course)
    : TServerFixture([&] {
          TOptions options;
          options.Listen = Listen;
          options.RejoinGrace = RejoinGrace;
          options.Course = Course;
          return options;
      }()) {}

void TServerFixture::MoveUntilRest(int Limit) {
    for (int i = 0; i < Limit; ++i) {
        bool rolling = false;
        // A ball counts as rolling only with a player in the slot, no right to shoot, not holed
        // and some speed left. The check comes before the step, so a field at rest is not moved.
        // Reaching Limit returns just as quietly, and Now is not advanced.
        for (const TPlayer& p : Server->Players())
            rolling = rolling || (p.Occupied() && !p.CanShoot && !p.Holed && p.Speed > 0.0);
        if (!rolling)
            return;
        Server->MoveBalls();
    }
}

// The callback holds this, so a TLine must stay where it was made while its peer is attached.
TLine::TLine(TPuttzentrale& Server, int Port, const std::string& Address)
    : FServer(Server),
      FPeer(Server.Transport().Attach(Address, Port, [this](std::string_view b) { FOut.append(b); })) {}

std::string TLine::Ask(const std::string& Line) {
    // Lines pushed earlier are discarded here; call Pushed first if they matter.
    FOut.clear();
    FServer.Transport().Receive(FPeer, Line + "\r\n");
    std::string replies;
    for (const std::string& reply : SplitLines(FOut))
        replies += (replies.empty() ? "" : "|") + reply;
    // SplitLines leaves an unfinished line in FOut, so anything still there is a reply without its
    // CR LF.
    if (!FOut.empty())
        return replies + "<unterminated>";
    return replies.empty() ? "<none>" : replies;
}

std::string TLine::Pushed() {
    std::string lines;
    for (const std::string& line : SplitLines(FOut))
        lines += (lines.empty() ? "" : "|") + line;
    return lines;
}

void Play(TLine& Line, const std::vector<TExchange>& Script) {
    // EXPECT_EQ goes on after a mismatch, so later exchanges run on whatever state the earlier
    // ones left.
    for (const auto& [request, reply] : Script)
        EXPECT_EQ(Line.Ask(request), reply) << "request: " << request;
}
