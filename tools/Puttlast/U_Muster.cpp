#include "U_Muster.h"

#include "U_Antwort.h"
#include "U_Ballzeile.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <vector>

using namespace Protokoll;

namespace {

void Complain(std::string& Complaint, std::string_view Request, std::string_view Reply,
              std::string_view Why) {
    Complaint.assign(Request);
    Complaint.append(" -> \"");
    Complaint.append(Reply);
    Complaint.append("\"");
    if (!Why.empty()) {
        Complaint.append(" (");
        Complaint.append(Why);
        Complaint.append(")");
    }
}

std::string HelloLine() {
    return std::string(CmdHello) + " " + std::string(Version);
}

// A random aim of length 10 to 200, its components truncated toward zero like the client's.
std::string ShotLine(std::mt19937_64& Random) {
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::uniform_real_distribution<double> length(10.0, 200.0);
    const double a = angle(Random);
    const double l = length(Random);
    std::string line(CmdShot);
    line += ' ';
    line += std::to_string(int(std::trunc(l * std::cos(a))));
    line += ' ';
    line += std::to_string(int(std::trunc(l * std::sin(a))));
    return line;
}

// The game client's pattern: hello, join, the waiting room until one
// connection starts the game, then the tick's requests and a shot whenever
// the ball may be shot. Connection 0 starts once every connection has joined.
class TPlayerSession : public TSession {
public:
    TPlayerSession(const TLoadOptions& Options, int Index, std::mt19937_64& Random)
        : FNick(Options.NickPrefix + std::to_string(Index + 1)), FStarter(Index == 0),
          FWantPlayers(Options.Connections), FShoot(Options.Shoot), FRandom(Random) {
        for (const auto& line : Options.TickRequests)
            FTickPlan.push_back({AskOf(line), line});
        FPlan = {{TAsk::Hello, HelloLine()}, {TAsk::Join, std::string(CmdJoin) + " " + FNick}};
    }

    std::optional<std::string_view> Next() override {
        if (FAt >= FPlan.size())
            return std::nullopt;
        const TStep& step = FPlan[FAt++];
        ++FSerial;
        if (step.Ask == TAsk::Shot)
            FShotSerial = FSerial;
        FAsked.push_back({step, FSerial});
        return std::string_view(FAsked.back().first.Line);
    }

    void Tick() override {
        if (FInGame) {
            FPlan = FTickPlan;
        } else {
            FPlan.clear();
            FPlan.push_back({TAsk::IsStarted, std::string(CmdIsStarted)});
        }
        FAt = 0;
    }

    bool Ticking() const override { return FJoined; }
    bool Ready() const override { return FInGame && FPlayers >= 0; }

    // Replies answer the requests in the order they were asked.
    bool Check(std::string_view Reply, std::string& Complaint) override {
        const auto [step, serial] = std::move(FAsked.front());
        FAsked.pop_front();
        FAnswering = serial;
        const char* why = Judge(step.Ask, Reply); // may insert steps not yet sent
        if (!why)
            return true;
        Complain(Complaint, step.Line, Reply, why);
        return false;
    }

private:
    enum class TAsk {
        Hello,
        Join,
        IsStarted,
        LobbyPlayers,
        Start,
        Players,
        Colors,
        CanShoot,
        Shot,
        Positions,
        Shots,
        Other
    };
    struct TStep {
        TAsk Ask;
        std::string Line;
    };

    static TAsk AskOf(std::string_view Line) {
        if (Line == CmdCanShoot)
            return TAsk::CanShoot;
        if (Line == CmdGetPositions)
            return TAsk::Positions;
        if (Line == CmdGetShots)
            return TAsk::Shots;
        if (Line == CmdGetPlayers)
            return TAsk::Players;
        if (Line == CmdGetColors)
            return TAsk::Colors;
        return TAsk::Other;
    }

    // Null when Reply is right for Ask, else why it is not.
    const char* Judge(TAsk Ask, std::string_view Reply) {
        using Antwort::TEntry;
        switch (Ask) {
        case TAsk::Hello:
            return Reply == ReplyOk ? nullptr : "erwartet \"00 OK\"";
        case TAsk::Join:
            if (!Antwort::IsJoined(Reply))
                return "erwartet \"01 <Farbe> <Bahn>.bmp\"";
            FJoined = true;
            return nullptr;
        case TAsk::IsStarted:
            if (Reply == ReplyYes) {
                FInGame = true;
                Then(
                    {{TAsk::Players, std::string(CmdGetPlayers)}, {TAsk::Colors, std::string(CmdGetColors)}});
            } else if (Reply == ReplyNo) {
                Then({{TAsk::LobbyPlayers, std::string(CmdGetPlayers)}});
            } else {
                return "erwartet \"06 YES\" oder \"55 NO\"";
            }
            return nullptr;
        case TAsk::LobbyPlayers: {
            const auto count = Antwort::ListCount(Reply, ReplyPlayers, TEntry::Name);
            if (!count)
                return "keine Namensliste";
            if (!Antwort::ListHolds(Reply, FNick))
                return "eigener Name fehlt";
            if (FStarter && !FStartSent && *count >= FWantPlayers) {
                FStartSent = true;
                Then({{TAsk::Start, std::string(CmdStart)},
                      {TAsk::Players, std::string(CmdGetPlayers)},
                      {TAsk::Colors, std::string(CmdGetColors)}});
            }
            return nullptr;
        }
        case TAsk::Start:
            if (Reply != ReplyOk && Reply != ReplyGameStarted)
                return "erwartet \"00 OK\" oder \"52 GAME STARTED\"";
            FInGame = true;
            return nullptr;
        case TAsk::Players: {
            const auto count = Antwort::ListCount(Reply, ReplyPlayers, TEntry::Name);
            if (!count)
                return "keine Namensliste";
            if (!Antwort::ListHolds(Reply, FNick))
                return "eigener Name fehlt";
            if (FPlayers < 0)
                FPlayers = *count; // nobody joins after the start, so the lists keep this length
            return *count == FPlayers ? nullptr : "Spielerzahl hat sich geändert";
        }
        case TAsk::Colors:
            return CountIs(Antwort::ListCount(Reply, ReplyColors, TEntry::Color), "keine Farbliste");
        case TAsk::Positions:
            return CountIs(Antwort::ListCount(Reply, ReplyPositions, TEntry::Position),
                           "keine Positionsliste");
        case TAsk::Shots:
            return CountIs(Antwort::ListCount(Reply, ReplyShots, TEntry::Count), "keine Schlagliste");
        case TAsk::CanShoot:
            if (!Antwort::IsYesNo(Reply))
                return "erwartet \"06 YES\" oder \"55 NO\"";
            // As the client does: a yes asked before our last shot speaks of the ball before it.
            if (Reply == ReplyYes && FShoot && FAnswering > FShotSerial)
                Then({{TAsk::Shot, ShotLine()}});
            return nullptr;
        case TAsk::Shot:
            // Only this connection's own shot takes the right away, so a shot after "06 YES" is accepted.
            return Reply == ReplyOk ? nullptr : "erwartet \"00 OK\" nach \"06 YES\"";
        case TAsk::Other:
            return Antwort::IsReplyForm(Reply) ? nullptr : "keine Antwortzeile";
        }
        return "unbekannte Anfrage";
    }

    // A list of the game's length: as long as the player list after the start.
    const char* CountIs(std::optional<int> Count, const char* NoList) const {
        if (!Count)
            return NoList;
        return FPlayers < 0 || *Count == FPlayers ? nullptr : "Länge passt nicht zur Spielerliste";
    }

    // Inserts Steps right after the request just answered.
    void Then(std::vector<TStep> Steps) {
        FPlan.insert(FPlan.begin() + std::ptrdiff_t(FAt), std::make_move_iterator(Steps.begin()),
                     std::make_move_iterator(Steps.end()));
    }

    std::string ShotLine() { return ::ShotLine(FRandom); }

    std::string FNick;
    bool FStarter;
    int FWantPlayers;
    bool FShoot;
    std::mt19937_64& FRandom;
    std::vector<TStep> FTickPlan;
    std::vector<TStep> FPlan;
    std::size_t FAt = 0;
    std::deque<std::pair<TStep, std::uint64_t>> FAsked; // sent, not yet answered; with their serials
    std::uint64_t FSerial = 0;                          // requests sent so far
    std::uint64_t FShotSerial = 0;                      // the last SHOT's serial
    std::uint64_t FAnswering = 0;                       // the serial of the request Check judges
    bool FJoined = false;
    bool FStartSent = false;
    bool FInGame = false;
    int FPlayers = -1; // length of the game's lists, known after the first name list in the game
};

// Fixed lines every tick; with an expected reply, every reply must be exactly it.
class TPollSession : public TSession {
public:
    explicit TPollSession(const TLoadOptions& Options)
        : FLines(Options.TickRequests), FExpect(Options.Expect) {
        FAt = FLines.size();
    }
    std::optional<std::string_view> Next() override {
        if (FAt >= FLines.size())
            return std::nullopt;
        FAsked.push_back(FAt);
        return std::string_view(FLines[FAt++]);
    }
    void Tick() override { FAt = 0; }
    bool Ticking() const override { return true; }
    bool Ready() const override { return true; }
    bool Check(std::string_view Reply, std::string& Complaint) override {
        const std::size_t asked = FAsked.front();
        FAsked.pop_front();
        if (!FExpect || Reply == *FExpect)
            return true;
        Complain(Complaint, FLines[asked], Reply, "erwartet \"" + *FExpect + "\"");
        return false;
    }

private:
    std::vector<std::string> FLines;
    std::optional<std::string> FExpect;
    std::size_t FAt = 0;
    std::deque<std::size_t> FAsked; // indexes of the lines sent, not yet answered
};

// One request after another; optionally hello and join first, so that list
// replies carry this connection's player.
class TSaturateSession : public TSession {
public:
    TSaturateSession(const TLoadOptions& Options, int Index)
        : FRequest(Options.Request), FExpect(Options.Expect) {
        if (Options.Join) {
            FSetup.push_back(HelloLine());
            FSetup.push_back(std::string(CmdJoin) + " " + Options.NickPrefix + std::to_string(Index + 1));
        }
    }
    std::optional<std::string_view> Next() override {
        FAsked = FAt;
        if (FAt < FSetup.size())
            return std::string_view(FSetup[FAt++]);
        return std::string_view(FRequest);
    }
    bool Ticking() const override { return false; }
    bool Ready() const override { return FAnswered >= FSetup.size(); }
    bool Check(std::string_view Reply, std::string& Complaint) override {
        ++FAnswered;
        if (FAsked < FSetup.size()) {
            const bool ok = FAsked == 0 ? Reply == ReplyOk : Antwort::IsJoined(Reply);
            if (!ok)
                Complain(Complaint, FSetup[FAsked], Reply, "");
            return ok;
        }
        if (!FExpect || Reply == *FExpect)
            return true;
        Complain(Complaint, FRequest, Reply, "erwartet \"" + *FExpect + "\"");
        return false;
    }

private:
    std::vector<std::string> FSetup;
    std::string FRequest;
    std::optional<std::string> FExpect;
    std::size_t FAt = 0;
    std::size_t FAsked = 0;
    std::size_t FAnswered = 0;
};

// A game client on the pushed table: hello, join, subscribe, start; then it
// asks nothing and shoots whenever the pushed ball states let its own ball
// go, and starts the next round when one is over.
class TSubscribeSession : public TSession {
public:
    TSubscribeSession(const TLoadOptions& Options, int Index, std::mt19937_64& Random)
        : FNick(Options.NickPrefix + std::to_string(Index + 1)), FShoot(Options.Shoot),
          FTogether(Options.Together), FRandom(Random), FTable(Index % Options.Tables),
          FTimes(Index < Options.Tables) {
        FPlan = {HelloLine()};
        const std::string name = !Options.Table.empty() ? Options.Table : "Last" + std::to_string(FTable + 1);
        if (name != DefaultTable && (FTable > 0 || !Options.Table.empty())) {
            // Whoever comes first makes the table; the others find it made.
            FPlan.push_back(std::string(CmdNewTable) + " " + name);
            FPlan.push_back(std::string(CmdTable) + " " + name);
        }
        FPlan.push_back(std::string(CmdJoin) + " " + FNick);
        FPlan.push_back(std::string(CmdSubscribe));
        if (Options.RollBalls)
            FPlan.push_back(std::string(CmdPushShots));
        FPlan.push_back(std::string(CmdStart));
    }
    int TimesTable() const override { return FTimes ? FTable : -1; }

    std::optional<std::string_view> Next() override {
        if (FAt < FPlan.size()) {
            FAsked = FPlan[FAt++];
            return std::string_view(FAsked);
        }
        if (FWantStart) {
            FWantStart = false;
            FAsked = CmdStart;
            return std::string_view(FAsked);
        }
        if (FWantShot && FShoot) {
            FWantShot = false;
            FAsked = ShotLine(FRandom);
            return std::string_view(FAsked);
        }
        return std::nullopt;
    }
    bool Ticking() const override { return false; }
    bool Ready() const override { return FAnswered >= FPlan.size(); }

    bool Check(std::string_view Reply, std::string& Complaint) override {
        ++FAnswered;
        const char* why = nullptr;
        if (FAsked.rfind(CmdHello, 0) == 0)
            why = Reply == ReplyOk ? nullptr : "erwartet \"00 OK\"";
        else if (FAsked.rfind(CmdJoin, 0) == 0)
            why = Antwort::IsJoined(Reply) ? nullptr : "erwartet \"01 <Farbe> <Kurs>\"";
        else if (FAsked.rfind(CmdNewTable, 0) == 0)
            why = Reply == ReplyOk || Reply == ReplyTableExists
                      ? nullptr
                      : "erwartet \"00 OK\" oder \"51 TABLE EXISTS\"";
        else if (FAsked.rfind(CmdTable, 0) == 0)
            why = Reply == ReplyOk ? nullptr : "erwartet \"00 OK\"";
        else if (FAsked == CmdSubscribe)
            why = Reply.rfind("13 ", 0) == 0 ? nullptr : "erwartet \"13 <Schritt>\"";
        else if (FAsked == CmdPushShots)
            why = Reply == ReplyOk ? nullptr : "erwartet \"00 OK\"";
        else if (FAsked == CmdStart)
            why = Reply == ReplyOk || Reply == ReplyGameStarted ? nullptr : "erwartet \"00 OK\" oder \"52\"";
        else
            // A shot after "S" may meet the round's end on its way.
            why = Reply == ReplyOk || Reply == ReplyBallInAction ? nullptr : "erwartet \"00 OK\" oder \"53\"";
        if (!why)
            return true;
        Complain(Complaint, FAsked, Reply, why);
        return false;
    }

    bool Pushed(std::string_view Line) override {
        const auto code = ReplyCode(Line);
        if (!code || !IsPushed(*code))
            return false;
        std::string_view rest = Line.size() > 3 ? Line.substr(3) : std::string_view();
        std::string whole;
        int list = *code;
        if (*code == CodePushEntries) {
            // Only the changed entries: into the list as it was, then as if it had come whole.
            list = Change(rest, whole);
            rest = whole;
        }
        if (*code >= CodePushShot && *code <= CodePushBallState) {
            OwnBallLine(Line);
            return true;
        }
        if (list == CodePushSlots) {
            FSlotText = rest;
            FSlots.clear();
            for (std::size_t at = 0; at < rest.size();) {
                const std::size_t end = std::min(rest.find(' ', at), rest.size());
                FSlots.push_back(std::atoi(std::string(rest.substr(at, end - at)).c_str()));
                at = end + 1;
            }
        } else if (list == CodePushPlayers) {
            FNames = rest;
            FOwn = EntryOf(rest, FNick);
        } else if (list == CodePushRound) {
            FPlaying = rest == RoundPlaying;
        }
        if (list == CodePushBalls) {
            FBalls = rest;
            if (FOwn >= 0 && std::size_t(2 * FOwn) < rest.size())
                FWantShot = rest[std::size_t(2 * FOwn)] == BallMayShoot &&
                            (!FTogether || rest.find(BallRolls) == std::string_view::npos);
        } else if (list == CodePushRound && rest == RoundOver) {
            FWantStart = true;
        }
        return true;
    }

private:
    // A ball line tells a client that rolls the balls its own ball's state
    // (34 comes only where the lines do not tell it).
    void OwnBallLine(std::string_view Line) {
        const auto ball = ReadBallLine(Line);
        if (!ball)
            return;
        const auto at = std::find(FSlots.begin(), FSlots.end(), ball->Slot);
        const std::size_t entry = std::size_t(at - FSlots.begin());
        const auto state = BallEntry(*ball, FPlaying);
        if (at == FSlots.end() || !state || 2 * entry >= FBalls.size())
            return;
        FBalls[2 * entry] = *state;
        if (FOwn >= 0 && entry == std::size_t(FOwn))
            FWantShot = *state == BallMayShoot;
    }

    // Applies "47 <code> <count> { <index> <entry> }" to the names or ball
    // states kept; the list's code, 0 for another list.
    int Change(std::string_view Rest, std::string& Whole) {
        std::vector<std::string> fields;
        for (std::size_t at = 0; at <= Rest.size();) {
            const std::size_t end = std::min(Rest.find(' ', at), Rest.size());
            fields.emplace_back(Rest.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() < 2)
            return 0;
        const int code = std::atoi(fields[0].c_str());
        std::string* kept = code == CodePushPlayers ? &FNames
                            : code == CodePushBalls ? &FBalls
                            : code == CodePushSlots ? &FSlotText
                                                    : nullptr;
        if (!kept)
            return 0;
        std::vector<std::string> entries;
        for (std::size_t at = 0; at < kept->size();) {
            const std::size_t end = std::min(kept->find(' ', at), kept->size());
            entries.push_back(kept->substr(at, end - at));
            at = end + 1;
        }
        entries.resize(std::size_t(std::max(0, std::atoi(fields[1].c_str()))));
        for (std::size_t i = 2; i + 1 < fields.size(); i += 2) {
            const std::size_t index = std::size_t(std::atoi(fields[i].c_str()));
            if (index < entries.size())
                entries[index] = fields[i + 1];
        }
        for (const std::string& e : entries)
            Whole += (Whole.empty() ? "" : " ") + e;
        return code;
    }

    // The entry of Name in a list of names; -1 when it is not there.
    static int EntryOf(std::string_view List, std::string_view Name) {
        int index = 0;
        while (!List.empty()) {
            const std::size_t space = List.find(' ');
            if (List.substr(0, space) == Name)
                return index;
            if (space == std::string_view::npos)
                break;
            List.remove_prefix(space + 1);
            ++index;
        }
        return -1;
    }

    std::string FNick;
    bool FShoot;
    bool FTogether;
    std::mt19937_64& FRandom;
    int FTable;
    bool FTimes;
    std::vector<std::string> FPlan;
    std::size_t FAt = 0;
    std::string FAsked;
    std::size_t FAnswered = 0;
    int FOwn = -1;
    bool FWantShot = false;
    bool FWantStart = false;
    std::string FNames, FBalls, FSlotText; // 31, 34 and 46 as they stand, for 47
    std::vector<int> FSlots;               // 46: the slot of each entry
    bool FPlaying = false;                 // 35 says PLAYING
};

// A publish-subscribe server with inline commands: connection 0 publishes a
// payload every tick, every other connection subscribes once and then only
// reads what is delivered.
class TPublishSession : public TSession {
public:
    TPublishSession(const TLoadOptions& Options, int Index) : FPublisher(Index == 0) {
        if (FPublisher)
            FLine = "PUBLISH " + Options.Channel + " " + std::string(std::size_t(Options.PublishBytes), 'x');
        else
            FLine = "SUBSCRIBE " + Options.Channel;
    }
    std::optional<std::string_view> Next() override {
        if (!FDue)
            return std::nullopt;
        FDue = false;
        return std::string_view(FLine);
    }
    void Tick() override { FDue = true; }
    bool Ticking() const override { return FPublisher; }
    bool Ready() const override { return FPublisher || FSubscribed; }
    bool Check(std::string_view Reply, std::string& Complaint) override {
        FSubscribed = !FPublisher;
        if (FPublisher ? Reply.rfind(':', 0) == 0 : Reply.rfind('*', 0) == 0)
            return true;
        Complain(Complaint, FLine.substr(0, 20), Reply, FPublisher ? "erwartet \":<n>\"" : "erwartet \"*3\"");
        return false;
    }
    bool Pushed(std::string_view Line) override {
        (void)Line;
        return FSubscribed;
    }

private:
    bool FPublisher;
    std::string FLine;
    bool FDue = true;
    bool FSubscribed = false;
};

} // namespace

std::unique_ptr<TSession> MakeSession(const TLoadOptions& Options, int Index, std::mt19937_64& Random) {
    switch (Options.Mode) {
    case TLoadOptions::TMode::Players:
        return std::make_unique<TPlayerSession>(Options, Index, Random);
    case TLoadOptions::TMode::Poll:
        return std::make_unique<TPollSession>(Options);
    case TLoadOptions::TMode::Saturate:
        return std::make_unique<TSaturateSession>(Options, Index);
    case TLoadOptions::TMode::Subscribe:
        return std::make_unique<TSubscribeSession>(Options, Index, Random);
    case TLoadOptions::TMode::Publish:
        return std::make_unique<TPublishSession>(Options, Index);
    }
    return nullptr;
}
