// Fuzzes the server's handling of connection bytes: framing and request
// handling over many interleaved in-process connections.
//
// The input is a script of operations (attach, bytes to peer k, detach,
// motion steps). After every operation:
// - every occupied slot belongs to a live connection whose record names it;
// - no connection holds two slots, and a connection's record names only an
//   occupied slot of its own;
// - every complete request line got exactly one reply line, counted against
//   an independent model of the framing (lines cut off by an overlong line
//   close the connection and get none); pushed lines (codes 30-39, after
//   SUBSCRIBE) are told apart by their code and carry no control byte;
// - the server closes a connection exactly when its unfinished line passes
//   the limit;
// - every ball position and speed is finite;
// - nicknames are unique over the slots and the players kept for rejoining,
//   nobody is kept while no game is on, at most 100 without a token, and
//   every token kept and handed out is of the token's form;
// - a player who finished (holed out or lifted) lies still and may not shoot;
//   nobody is both; with a stroke limit nobody has more strokes than it,
//   except a lifted player, who has exactly one more.
//
// The server's clock moves only with the motion steps (50 ms each), and the
// grace period and the shot clock are short, so scripts reach rejoining and
// its end, and lifts by the clock. The input's length picks the stroke limit
// and whether the shot clock runs, so the bytes mean the same for every
// combination; the length also picks a private table (password "geheim").
// "$TOKEN" in a canned line is the token last handed out, so scripts reach
// the rejoin with it; "$DIGEST" is the current hole's digest, so they reach
// the chunks of a download. The length also picks a course set of two holes
// instead of the single course: then the hole sequence, the cards and their
// missed holes are checked too (a card for every seated player, the current
// hole inside the set, every value a score or unplayed). The other of the two
// is offered for new tables: canned lines make, choose and list tables (one
// private), "$CLOSE" has the operator close one, and every check above holds
// at every table, each connection's slot at the table it is at; a table's
// "40 TABLE CLOSED" is no reply. Canned lines log in as admin ("aufsicht")
// and kick, ban, mute: "61 KICKED" and "51 BANNED" come once and answer no
// request, nothing after them is answered, and only such a connection is
// closed by the server without an overlong line. Every table's state, as the database would
// keep it, reads back to the same state; BOARD, BEST and STATUS are among
// the canned lines.
#include "U_FuzzSupport.h"

#include <filesystem>

#include "U_Ballzeile.h"
#include "U_Puttzentrale.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int PeerCount = 128; // more than the table's 100 slots
constexpr std::size_t MaxLine = TServer::MaxLine;

// clang-format off
const char* const CannedLines[] = {
    "HELLO 1.0",    "HELLO 0.9",   "HELLO",       "JOIN alpha",    "JOIN beta",    "JOIN ",
    "JOIN",         "JOIN a b",    "JOIN ---",    "GETMAP",        "GETCOLORS",    "GETPLAYERS",
    "START",        "SHOT 50 -30", "SHOT 1 1",    "SHOT 0 0",      "SHOT 4 0",     "SHOT 10000 -10000",
    "SHOT 1e3 2",   "SHOT nan 1",  "SHOT 3",      "SHOT 300 0.5",  "SHOT -9999.9 9999.9",
    "GETPOSITIONS", "CANSHOOT",    "ISFINISHED",  "GETSHOTS",      "ISSTARTED",    "",
    "shot 1 1",     "JOIN alpha\r", "SHOT  1 1",  "SHOT 1 1 ",     "SHOT 0.2 0",   "SHOT 40 0",
    "JOIN gamma",   "JOIN Alpha",
    "GETTOKEN",     "PASSWORD geheim", "PASSWORD falsch", "PASSWORD",
    "JOIN alpha 0123456789abcdefghijABCDEFGHIJkl", "JOIN alpha $TOKEN", "JOIN beta $TOKEN", "JOIN alpha x",
    "SUBSCRIBE",    "SUBSCRIBE zoe", "SUBSCRIBE a b", "SUBSCRIBE ---", "PUSHSHOTS", "PUSHSHOTS 1",
    "CHAT hallo",   "CHAT",        "CHAT ",       "CHAT a\x85\x62",   "CHAT \xe4\xf6\xfc", "CHAT a\tb",
    "GETCOURSE",    "GETCARD",     "GETCHUNK $DIGEST 0", "GETCHUNK $DIGEST 1", "GETCHUNK $DIGEST -1",
    "GETCHUNK 0000000000000000000000000000000000000000000000000000000000000000 0", "GETCHUNK $DIGEST",
    "TABLES",       "COURSES",     "TABLE main",  "TABLE t1",      "TABLE t2",     "TABLE nix",    "TABLE",
    "NEWTABLE t1 platz", "NEWTABLE t2 - geheim", "NEWTABLE t1", "NEWTABLE t3 nope", "NEWTABLE a.b",
    "NEWTABLE t3 test.bmp a\x01", "NEWTABLE abcdefghij0123456789x", "NEWTABLE",
    "$CLOSE t1",    "$CLOSE main",
    "KEPT alpha",   "KEPT",        "KEPT a b",
    "BOARD",        "BOARD test.bmp", "BOARD a b", "BEST alpha",  "BEST",         "BEST a b",     "STATUS",
    "ADMIN aufsicht", "ADMIN falsch", "ADMIN",    "KICK alpha",    "KICK beta Ruhe bitte", "KICK alpha@t1",
    "KICK",         "KICK nobody", "BAN alpha",   "BAN beta 1 spam", "BAN 10.0.0.2 1", "BAN 10.0.0.0/30",
    "BAN 10.0.0.3/0", "BAN gamma 0", "UNBAN 10.0.0.2", "UNBAN 10.0.0.0/30", "UNBAN alpha", "UNBAN", "BANS",
    "MUTE beta",    "MUTE beta 1", "MUTE beta x", "UNMUTE beta",   "UNMUTE 10.0.0.3", "UNMUTE",
    "SAY hallo",    "SAY",         "SAY a\x01",   "JOIN *Server*",
    "HOLES",        "HOLES 1",     "SENDHOLES $DIGEST", "SENDHOLES $DIGEST $DIGEST", "SENDHOLES",
    "SENDHOLES 0000000000000000000000000000000000000000000000000000000000000000", "SENDHOLES x y",
};
// clang-format on
constexpr std::size_t CannedCount = sizeof CannedLines / sizeof CannedLines[0];

class TNullLog : public TLog {
public:
    void Add(std::string_view Line) override { (void)Line; }
};

// What the fuzzer knows about one connection, kept apart from the server.
struct TModelPeer {
    TPeerId Peer = NoPeer;    // none while not attached
    std::size_t Expected = 0; // complete request lines sent
    std::size_t Replies = 0;  // reply lines received
    std::size_t Pending = 0;  // bytes of the unfinished line
    bool PendingCr = false;   // its last byte is CR
    bool Overflow = false;    // the model says the server must close it
    bool ShownOut = false;    // kicked or banned: no more replies, closed by the server soon
};

class TFuzzServer : public TPuttzentrale {
public:
    using TPuttzentrale::TPuttzentrale;
    std::unordered_set<TPeerId> Disconnected;
    std::unordered_set<TPeerId> Gone; // every drop since the last check

    void Dropped(TPeerId Peer) override {
        Disconnected.insert(Peer);
        Gone.insert(Peer);
        TPuttzentrale::Dropped(Peer);
    }
};

constexpr std::int64_t StepMs = Protokoll::StepMs;
constexpr std::int64_t GraceSeconds = 2; // 40 motion steps

// Limits of 3 strokes and none; a shot clock of 1 s (20 motion steps) and none.
TRoundRules RulesFor(std::size_t Size) {
    return {Size % 2 == 0 ? 3 : 0, (Size / 2) % 2 == 0 ? 1 : 0};
}

// "$TOKEN" in a canned line stands for the token some peer was last given.
constexpr std::string_view TokenMark = "$TOKEN";
constexpr std::string_view DigestMark = "$DIGEST";
constexpr std::string_view CloseMark = "$CLOSE ";

std::string CoursePath;
std::string SetPath;
std::string PasswordPath;
std::string AdminPath; // "aufsicht"

class TScript {
public:
    // Password: a private table whose password is "geheim", read from that file.
    TScript(const std::string& Course, TRoundRules Rules, const std::string& Password)
        : FRules(Rules), FServer(&FLog, Options(Course, Rules, Password, [this] { return FNow; })) {}

    static TPuttzentrale::TOptions Options(const std::string& Course, TRoundRules Rules,
                                           const std::string& Password, TPuttzentrale::TClock Clock) {
        TPuttzentrale::TOptions o{.Port = 0,
                                  .CoursePath = Course,
                                  .Listen = false,
                                  .RejoinGrace = GraceSeconds,
                                  .Rules = Rules,
                                  .Clock = std::move(Clock)};
        // The model expects closings for overlong lines only: wrong tokens cost nothing here.
        o.Limits.ConnectRatePerAddress = 0;
        o.Access.PasswordFile = Password;
        o.Access.AdminPasswordFile = AdminPath;
        o.Access.WallClock = o.Clock;
        o.Tables.MoreCourses = {Course == SetPath ? CoursePath : SetPath};
        return o;
    }

    void Run(TFuzzReader& In);

private:
    static std::string Address(int K) { return "10.0.0." + std::to_string(1 + K % 3); }
    static int Port(int K) { return 5000 + K; }

    void Attach(int K);
    void Detach(int K);
    // Sends Bytes to peer K in one chunk; attaches it first if needed.
    void Send(int K, std::string_view Bytes);
    void Model(TModelPeer& M, std::string_view Bytes);
    // Dropped connections other than Self that were not kicked or banned.
    std::size_t Others(const std::unordered_set<TPeerId>& Dropped, TPeerId Self) const;
    void Check();
    void CheckTable(const TSpieltisch& Table, const std::unordered_map<std::string, TPeerId>& Live);

    // A canned line, with the last token given in place of TokenMark.
    std::string Canned(std::uint8_t Byte) const;

    TNullLog FLog;
    std::int64_t FNow = 0;
    TRoundRules FRules;
    std::string FToken; // the last token any peer was given
    TFuzzServer FServer;
    std::array<TModelPeer, PeerCount> FPeers{};
};

void TScript::Attach(int K) {
    TModelPeer& m = FPeers[std::size_t(K)];
    FServer.Disconnected.clear();
    const TPeerId old = m.Peer;
    m = TModelPeer{};
    m.Peer = FServer.Transport().Attach(Address(K), Port(K), [this, K](std::string_view Bytes) {
        // Every reply is one whole line ending in CR LF, with no other LF.
        FUZZ_CHECK(Bytes.size() >= 2 && Bytes.substr(Bytes.size() - 2) == "\r\n");
        FUZZ_CHECK(Bytes.find('\n') == Bytes.size() - 1);
        const auto code = Protokoll::ReplyCode(Bytes);
        const std::string_view line = Bytes.substr(0, Bytes.size() - 2);
        // The last words to a kicked or banned connection answer no request.
        const bool kicked = line.substr(0, Protokoll::ReplyKicked.size()) == Protokoll::ReplyKicked;
        if (kicked || line == Protokoll::ReplyBanned) {
            FUZZ_CHECK(!FPeers[std::size_t(K)].ShownOut); // said once
            FPeers[std::size_t(K)].ShownOut = true;
        }
        if (code && (Protokoll::IsPushed(*code) || *code == Protokoll::CodeTableClosed || kicked ||
                     line == Protokoll::ReplyBanned)) {
            for (const char c : Bytes.substr(0, Bytes.size() - 2)) {
                const auto b = static_cast<unsigned char>(c);
                FUZZ_CHECK(b >= 0x20 && b != 0x7F && !(b >= 0x80 && b < 0xA0));
            }
            // A ball line reads back, and to the same line.
            if (*code >= Protokoll::CodePushShot && *code <= Protokoll::CodePushBallState) {
                const auto ball = ReadBallLine(Bytes.substr(0, Bytes.size() - 2));
                FUZZ_CHECK(ball.has_value());
                std::string again;
                AppendBallLine(again, *ball);
                FUZZ_CHECK(again == Bytes.substr(0, Bytes.size() - 2));
            }
            return;
        }
        if (Bytes.rfind("12 ", 0) == 0) {
            FToken = Bytes.substr(3, Bytes.size() - 5);
            FUZZ_CHECK(Protokoll::IsToken(FToken));
        }
        ++FPeers[std::size_t(K)].Replies;
    });
    // The same address and port again replaces the stale connection.
    FUZZ_CHECK(Others(FServer.Disconnected, old) == 0);
    FUZZ_CHECK(old == NoPeer || FServer.Disconnected.count(old) == 1);
    FUZZ_CHECK(FServer.SlotOf(m.Peer) == TPuttzentrale::NoSlot);
}

void TScript::Detach(int K) {
    TModelPeer& m = FPeers[std::size_t(K)];
    if (!m.Peer)
        return;
    FServer.Disconnected.clear();
    const TPeerId peer = m.Peer;
    FServer.Transport().Detach(peer);
    FUZZ_CHECK(FServer.Disconnected.count(peer) == 1);
    m.Peer = NoPeer;
}

void TScript::Model(TModelPeer& M, std::string_view Bytes) {
    for (const char c : Bytes) {
        if (c == '\n') {
            const std::size_t length = M.Pending - (M.PendingCr ? 1 : 0);
            if (length > MaxLine) {
                M.Overflow = true;
                return;
            }
            ++M.Expected;
            M.Pending = 0;
            M.PendingCr = false;
        } else {
            ++M.Pending;
            M.PendingCr = c == '\r';
        }
    }
    // An unfinished line that can no longer end within the limit.
    if (M.Pending - (M.PendingCr ? 1 : 0) > MaxLine)
        M.Overflow = true;
}

std::string TScript::Canned(std::uint8_t Byte) const {
    std::string line = CannedLines[Byte % CannedCount];
    if (const std::size_t at = line.find(TokenMark); at != std::string::npos)
        line.replace(at, TokenMark.size(), FToken);
    if (const std::size_t at = line.find(DigestMark); at != std::string::npos)
        line.replace(at, DigestMark.size(), FServer.CurrentHole().Digest);
    return line;
}

void TScript::Send(int K, std::string_view Bytes) {
    TModelPeer& m = FPeers[std::size_t(K)];
    if (!m.Peer)
        Attach(K);
    Model(m, Bytes);
    FServer.Disconnected.clear();
    const TPeerId peer = m.Peer;
    FServer.Transport().Receive(peer, Bytes);
    const bool closed = FServer.Disconnected.count(peer) == 1;
    FUZZ_CHECK(Others(FServer.Disconnected, peer) == 0); // nobody else goes, but for the shown out
    FUZZ_CHECK(closed == m.Overflow || (closed && m.ShownOut));
    if (m.ShownOut) {
        // Lines after the kick get nothing; those before it got their reply.
        FUZZ_CHECK(m.Replies <= m.Expected);
        m.Expected = m.Replies;
    }
    FUZZ_CHECK(m.Replies == m.Expected);
    if (closed)
        m.Peer = NoPeer;
}

std::size_t TScript::Others(const std::unordered_set<TPeerId>& Dropped, TPeerId Self) const {
    std::size_t n = 0;
    for (const TPeerId peer : Dropped) {
        const bool shownOut = std::any_of(FPeers.begin(), FPeers.end(),
                                          [&](const TModelPeer& M) { return M.Peer == peer && M.ShownOut; });
        n += peer != Self && !shownOut ? 1 : 0;
    }
    return n;
}

void TScript::Check() {
    // The server closes kicked and banned connections by itself, a moment after.
    for (TModelPeer& m : FPeers)
        if (m.Peer && FServer.Gone.count(m.Peer)) {
            FUZZ_CHECK(m.ShownOut || m.Overflow);
            m.Peer = NoPeer;
        }
    FServer.Gone.clear();
    std::unordered_map<std::string, TPeerId> live;
    std::size_t count = 0;
    for (const TModelPeer& m : FPeers) {
        if (!m.Peer)
            continue;
        ++count;
        const std::string& name = FServer.Transport().Name(m.Peer);
        FUZZ_CHECK(!name.empty());
        FUZZ_CHECK(live.emplace(name, m.Peer).second);
        FUZZ_CHECK(m.Replies == m.Expected);
        const int slot = FServer.SlotOf(m.Peer);
        FUZZ_CHECK(slot >= 0 && slot <= MaxPlayers);
        if (slot != 0) {
            const TPlayer& p = FServer.TableOf(m.Peer).Player(slot);
            FUZZ_CHECK(p.Occupied());
            FUZZ_CHECK(p.Id == name);
        }
    }
    FUZZ_CHECK(FServer.Transport().ConnectionCount() == count);
    const auto tables = FServer.Tables();
    FUZZ_CHECK(!tables.empty() && tables.front() == &FServer.DefaultTable());
    FUZZ_CHECK(tables.size() <= std::size_t(TPuttzentrale::DefaultMaxTables));
    for (const TSpieltisch* table : tables)
        CheckTable(*table, live);
}

void TScript::CheckTable(const TSpieltisch& Table, const std::unordered_map<std::string, TPeerId>& Live) {
    // Whatever state the table is in, a restarted server can read it back.
    const TTischstand state = Table.Snapshot();
    std::string why;
    const auto back = TTischstand::Decode(state.Encode(), why);
    FUZZ_CHECK(back && *back == state);
    // Subscribers are live connections at this table; spectators are those of them without a slot.
    std::size_t subscribers = 0;
    Table.Abo().ForEach([&](TPeerId Peer) {
        FUZZ_CHECK(FServer.Transport().Has(Peer));
        FUZZ_CHECK(&FServer.TableOf(Peer) == &Table);
        ++subscribers;
    });
    FUZZ_CHECK(subscribers == Table.Abo().Count());
    FUZZ_CHECK(Table.Spectators() >= 0 && std::size_t(Table.Spectators()) <= subscribers);
    FUZZ_CHECK(Table.HoleIndex() >= 0 && Table.HoleIndex() < Table.Set().Count());
    FUZZ_CHECK(Table.Cards().Holes() == Table.Set().Count());
    for (int s = 1; s <= MaxPlayers; ++s) {
        const TPlayer& p = Table.Player(s);
        if (!p.Occupied())
            continue;
        const auto* card = Table.Cards().Find(p.Name);
        FUZZ_CHECK(card && int(card->size()) == Table.Set().Count());
        for (const std::int32_t v : *card)
            FUZZ_CHECK(v >= 0 || v == TKarten::Unplayed);
    }
    std::set<std::string> names;
    std::size_t tokenless = 0;
    for (const auto& k : Table.Kept()) {
        FUZZ_CHECK(names.insert(k.Name).second);
        FUZZ_CHECK(Protokoll::ValidNickname(k.Name));
        FUZZ_CHECK(k.Token.empty() || Protokoll::IsToken(k.Token));
        tokenless += k.Token.empty();
    }
    FUZZ_CHECK(tokenless <= std::size_t(MaxPlayers));
    FUZZ_CHECK(names.size() <= TPuttzentrale::MaxKept);
    FUZZ_CHECK(names.empty() || Table.Phase() != TPuttzentrale::TPhase::Waiting);
    for (int s = 1; s <= MaxPlayers; ++s) {
        const TPlayer& p = Table.Player(s);
        FUZZ_CHECK(std::isfinite(p.Pos.X) && std::isfinite(p.Pos.Y));
        FUZZ_CHECK(std::isfinite(p.VX) && std::isfinite(p.VY) && std::isfinite(p.Speed));
        if (!p.Occupied())
            continue;
        FUZZ_CHECK(names.insert(p.Name).second);
        FUZZ_CHECK(!p.Finished() || (!p.CanShoot && p.Speed == 0.0));
        FUZZ_CHECK(!(p.Holed && p.Lifted));
        if (FRules.MaxStrokes > 0)
            FUZZ_CHECK(p.Lifted ? p.Shots == FRules.MaxStrokes + 1 : p.Shots <= FRules.MaxStrokes);
        const auto it = Live.find(p.Id);
        FUZZ_CHECK(it != Live.end());                       // no slot left behind by a gone connection
        FUZZ_CHECK(FServer.SlotOf(it->second) == s);        // and none held twice
        FUZZ_CHECK(&FServer.TableOf(it->second) == &Table); // at the table it sits at
    }
}

void TScript::Run(TFuzzReader& In) {
    std::string chunk;
    while (!In.Empty()) {
        const int op = In.Byte() % 10;
        const int k = In.Byte() % PeerCount;
        switch (op) {
        case 0:
            Attach(k);
            break;
        case 1:
        case 2:
            chunk = Canned(In.Byte());
            // The operator closes a table (never the default one).
            if (chunk.rfind(CloseMark, 0) == 0) {
                const std::string name = chunk.substr(CloseMark.size());
                const bool closed = FServer.CloseTable(name);
                FUZZ_CHECK(!closed || name != Protokoll::DefaultTable);
                break;
            }
            chunk += op == 1 ? "\r\n" : "\n";
            Send(k, chunk);
            break;
        case 3:
            Send(k, In.Bytes(In.Byte()));
            break;
        case 4:
            Detach(k);
            break;
        case 5:
            for (int n = In.Byte() % 64 + 1; n > 0; --n) {
                FNow += StepMs;
                FServer.MoveBalls();
            }
            break;
        case 6: {
            // One line a byte at a time.
            chunk = Canned(In.Byte());
            chunk += "\r\n";
            for (const char c : chunk) {
                Send(k, std::string_view(&c, 1));
                if (!FPeers[std::size_t(k)].Peer)
                    break;
                Check();
            }
            break;
        }
        case 7: {
            // A long run of the same bytes, in two chunks: reaches the line limit.
            const int repeat = In.Byte() % 160 + 1;
            const std::string_view unit = In.Bytes(In.Byte() % 64 + 1);
            chunk.clear();
            for (int i = 0; i < repeat; ++i)
                chunk += unit;
            const std::size_t cut = chunk.size() * In.Byte() / 256;
            Send(k, std::string_view(chunk).substr(0, cut));
            if (FPeers[std::size_t(k)].Peer)
                Send(k, std::string_view(chunk).substr(cut));
            break;
        }
        case 8:
            // Fill the table: peers 0 to k-1 each join once.
            for (int i = 0; i < k; ++i)
                Send(i, "JOIN p" + std::to_string(i) + "\r\n");
            break;
        case 9: {
            // Several lines in one chunk.
            chunk.clear();
            for (int n = In.Byte() % 8 + 1; n > 0; --n) {
                chunk += Canned(In.Byte());
                chunk += "\r\n";
            }
            Send(k, chunk);
            break;
        }
        }
        Check();
    }
    for (int k = 0; k < PeerCount; ++k)
        Detach(k);
    Check();
    FUZZ_CHECK(FServer.Transport().ConnectionCount() == 0);
    for (const TSpieltisch* table : FServer.Tables())
        FUZZ_CHECK(table->Seated() == 0);
}

// The small course with a hole at x 22 to 24, y 3 to 7: "SHOT 40 0" from the
// start point (5, 5) drops into it.
std::uint32_t HoleCourseColor(int X, int Y) {
    if (X >= 22 && X <= 24 && Y >= 3 && Y <= 7)
        return 0xFF00FF;
    return SmallCourseColor(X, Y);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitQt();
    CoursePath = FuzzTempDir() + "/test.bmp";
    WriteBmp24(CoursePath, 48, 32, HoleCourseColor);
    SetPath = FuzzTempDir() + "/platz";
    std::filesystem::create_directories(SetPath);
    WriteBmp24(SetPath + "/a.bmp", 48, 32, HoleCourseColor);
    WriteBmp24(SetPath + "/b.bmp", 40, 30, HoleCourseColor);
    if (std::FILE* list = std::fopen((SetPath + "/bahnen.txt").c_str(), "wb")) {
        std::fputs("a.bmp 2 Eins\nb.bmp 4 Zwei\n", list);
        std::fclose(list);
    }
    PasswordPath = FuzzTempDir() + "/passwort";
    std::FILE* f = std::fopen(PasswordPath.c_str(), "wb");
    std::fputs("geheim\n", f);
    std::fclose(f);
    AdminPath = FuzzTempDir() + "/aufsicht";
    f = std::fopen(AdminPath.c_str(), "wb");
    std::fputs("aufsicht\n", f);
    std::fclose(f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzReader in(Data, Size);
    TScript script((Size / 8) % 2 == 1 ? SetPath : CoursePath, RulesFor(Size),
                   (Size / 4) % 2 == 1 ? PasswordPath : std::string());
    script.Run(in);
    return 0;
}
