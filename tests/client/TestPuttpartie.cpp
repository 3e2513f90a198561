// The client's game state: the reply table, the list readers, the JOIN
// reply's course, and what each request operation puts on the wire.
#include "RecordedGame.h"
#include "TestNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

using P = TPuttpartie;

namespace {

// Replies fed to the in-process twin.
struct TOffline : ::testing::Test {
    // Declared before G, so it is destroyed after it: the folder G falls back to exists for as
    // long as G does.
    QTemporaryDir Dir;
    TRecordedGame G;

    // Runs before a test feeds a JOIN reply, because that reply is what makes the game look for
    // its course. The tests expect kurs.bmp to be absent from the working directory; without this
    // folder the join would still stand, but with an error and a course of width 0.
    void SetUp() override {
        WriteCourse(Dir.filePath("kurs.bmp"));
        G->SetCourseFallbackDir(Dir.path().toStdString());
    }
    // In the game with nothing outstanding, errors of the way there forgotten.
    void InGame() {
        // The errors are cleared last, so a test that counts them starts from zero. The ASSERT
        // ends only this helper when it fails, not the test that called it.
        DriveTo(G, P::StGame);
        ASSERT_EQ(G->GetState(), P::StGame);
        G.Errors.clear();
    }
    // Asks for what Line answers, then feeds it.
    void Reply(const std::string& Line) {
        using R = P::TRequest;
        // The two digits choose the request, since a reply is read against the request it answers:
        // "05 1,2" needs Positions outstanding, while "06 YES" and "55 NO" fall through to
        // CanShoot. ISSTARTED and ISFINISHED get the same two answers, so tests of those ask for
        // themselves. Nothing may be outstanding beforehand, or Line would answer that older
        // request instead.
        const std::string code = Line.substr(0, 2);
        Ask(*G, code == "03"   ? R::Colors
                : code == "04" ? R::Players
                : code == "05" ? R::Positions
                : code == "07" ? R::Shots
                : code == "53" ? R::Shot
                               : R::CanShoot);
        G.Feed(Line);
    }
};

// An empty optional: the test then asks for nothing and the line arrives unrequested.
constexpr std::optional<P::TRequest> Nothing;

// One row of the reply table. From and To are values of P::TState, written as numbers: 0 before
// the greeting, 1 greeted, 2 waiting room, 3 game, 50 HELLO refused, 51 JOIN refused, 52 JOIN
// refused because the game had started.
struct TStateCase {
    int From;
    std::optional<P::TRequest> Asked; // outstanding when Line comes
    std::string Line;
    int To;
    // True stands for exactly one reported error, false for none.
    bool Error;
};

// GoogleTest uses this to print the row of a failing case. It finds the operator through the
// type's namespace, so it has to stay beside TStateCase. A row without a request prints -1, as in:
// 0 asked -1 + "00 OK" -> 0.
std::ostream& operator<<(std::ostream& Out, const TStateCase& C) {
    return Out << C.From << " asked " << (C.Asked ? int(*C.Asked) : -1) << " + \"" << C.Line << "\" -> "
               << C.To << (C.Error ? " (error)" : "");
}

// Takes WithParamInterface, not TestWithParam, because TOffline already derives from
// ::testing::Test and a second Test base would make the fixture ambiguous.
class TStateTable : public TOffline, public ::testing::WithParamInterface<TStateCase> {};

using R = P::TRequest;

} // namespace

// Every reply answers the oldest request and ends it, whatever it says.
TEST_P(TStateTable, ReplyMovesTheState) {
    const TStateCase& c = GetParam();
    // A row is only meaningful from its own state, so the case stops here if the way there failed.
    DriveTo(G, P::TState(c.From));
    ASSERT_EQ(int(G->GetState()), c.From);
    if (c.Asked) {
        Ask(*G, *c.Asked);
        ASSERT_EQ(G->GetOutstanding(), 1u);
    }
    // Cleared after the request and right before the line, so the count below belongs to this one
    // line alone.
    G.Errors.clear();
    G.Feed(c.Line);
    EXPECT_EQ(int(G->GetState()), c.To);
    // Holds for all rows alike: a request that was asked is ended even by an unreadable or
    // unexpected line, and where none was asked the count stays at zero. A reply that left its
    // request queued would shift every later reply to the wrong one.
    EXPECT_EQ(G->GetOutstanding(), 0u);
    EXPECT_EQ(G.Errors.size(), c.Error ? 1u : 0u) << (G.Errors.empty() ? "" : G.Errors[0]);
}

// The same code means different things to different requests, so a row needs both. "52" moves JOIN
// to 52 but START to 3, and for CANSHOOT it is an error further down. "98" is a quiet answer to
// PASSWORD, GETTOKEN and the board and status requests, while the Unexpected rows report it for
// CANSHOOT and ISSTARTED.
INSTANTIATE_TEST_SUITE_P(
    Moves, TStateTable,
    ::testing::Values(
        TStateCase{0, R::Hello, "00 OK", 1, false}, TStateCase{0, R::Hello, "50 VERSION", 50, false},
        TStateCase{0, R::Hello, "ERROR-1.0", 50, false},
        TStateCase{1, R::Join, "01 clBlue kurs.bmp", 2, false},
        TStateCase{1, R::Join, "51 SERVER FULL", 51, false},
        TStateCase{1, R::Join, "52 GAME STARTED", 52, false}, TStateCase{2, R::Start, "00 OK", 3, false},
        // started by someone else first: this player is in that game
        TStateCase{2, R::Start, "52 GAME STARTED", 3, false}, TStateCase{3, R::Shot, "00 OK", 3, false},
        TStateCase{3, R::Colors, "03 clRed", 3, false}, TStateCase{3, R::Players, "04 Alpha", 3, false},
        TStateCase{3, R::Positions, "05 1,2", 3, false}, TStateCase{3, R::CanShoot, "06 YES", 3, false},
        TStateCase{3, R::Shots, "07 3", 3, false}, TStateCase{3, R::Shot, "53 BALL-IN-ACTION", 3, false},
        TStateCase{3, R::CanShoot, "55 NO", 3, false}, TStateCase{2, R::Players, "04 Alpha", 2, false},
        TStateCase{2, R::IsStarted, "06 YES", 3, false}, TStateCase{2, R::IsStarted, "55 NO", 2, false},
        // a refused name keeps the greeting; an unknown refusal is final like a full table
        TStateCase{1, R::Join, "51 NICKNAME TAKEN", 1, false},
        TStateCase{1, R::Join, "51 INVALID NICKNAME", 1, false},
        TStateCase{1, R::Join, "51 NO ROOM FOR YOU", 51, false},
        TStateCase{1, R::Join, "51 TOO MANY FROM YOUR ADDRESS", 51, false},
        // a private table: the password comes first, then JOIN again on the same connection
        TStateCase{1, R::Join, "51 PASSWORD REQUIRED", 1, false},
        TStateCase{1, R::Password, "00 OK", 1, false},
        TStateCase{1, R::Password, "51 WRONG PASSWORD", 1, false},
        TStateCase{1, R::Password, "98 UNKNOWN-COMMAND", 1, false},
        TStateCase{2, R::Token, "12 abcdefghijklmnopqrstuvwxyzABCD01", 2, false},
        TStateCase{3, R::Token, "98 UNKNOWN-COMMAND", 3, false},
        // rounds: the game state stays while rounds end and begin
        TStateCase{3, R::IsStarted, "55 NO", 3, false}, TStateCase{3, R::IsStarted, "06 YES", 3, false},
        TStateCase{3, R::IsFinished, "06 YES", 3, false}, TStateCase{3, R::IsFinished, "55 NO", 3, false},
        TStateCase{3, R::Start, "00 OK", 3, false}, TStateCase{3, R::Start, "52 GAME STARTED", 3, false},
        // best rounds and the server's health change no state; an older server knows neither
        TStateCase{1, R::Board, "14 1,Anna,30,2027-01-03", 1, false}, TStateCase{3, R::Board, "14", 3, false},
        TStateCase{3, R::Board, "98 UNKNOWN-COMMAND", 3, false},
        TStateCase{1, R::Status, "16 tables=1 uptime=5", 1, false},
        TStateCase{2, R::Status, "98 UNKNOWN-COMMAND", 2, false}));

// With nothing outstanding a line answers nothing and changes nothing.
INSTANTIATE_TEST_SUITE_P(Stays, TStateTable,
                         ::testing::Values(TStateCase{0, Nothing, "00 OK", 0, false},
                                           TStateCase{2, Nothing, "06 YES", 2, false},
                                           TStateCase{3, Nothing, "00 OK", 3, false},
                                           TStateCase{3, Nothing, "06 YES", 3, false},
                                           TStateCase{3, Nothing, "98 UNKNOWN-COMMAND", 3, false},
                                           TStateCase{50, Nothing, "00 OK", 50, false},
                                           TStateCase{51, Nothing, "01 clRed kurs.bmp", 51, false},
                                           TStateCase{52, Nothing, "00 OK", 52, false},
                                           TStateCase{52, Nothing, "06 YES", 52, false}));

// The code is two digits or nothing: whatever else comes is reported, and
// the version rejection only counts as the answer to HELLO.
INSTANTIATE_TEST_SUITE_P(
    Unreadable, TStateTable,
    ::testing::Values(TStateCase{0, R::Hello, "", 0, true}, TStateCase{0, R::Hello, "0", 0, true},
                      TStateCase{0, R::Hello, "+0 OK", 0, true}, TStateCase{0, R::Hello, " 0 OK", 0, true},
                      TStateCase{0, R::Hello, "-0 OK", 0, true}, TStateCase{0, R::Hello, "0x OK", 0, true},
                      TStateCase{1, R::Join, "ERROR-1.0", 1, true},
                      TStateCase{2, R::IsStarted, "OK", 2, true}));

// A reply its request does not expect ends that request and is reported.
INSTANTIATE_TEST_SUITE_P(
    Unexpected, TStateTable,
    ::testing::Values(
        TStateCase{0, R::Hello, "06 YES", 0, true}, TStateCase{0, R::Hello, "01 clRed kurs.bmp", 0, true},
        TStateCase{1, R::Join, "00 OK", 1, true}, TStateCase{1, R::Join, "55 NO", 1, true},
        TStateCase{2, R::IsStarted, "04 Alpha", 2, true}, TStateCase{2, R::Start, "06 YES", 2, true},
        TStateCase{3, R::CanShoot, "98 UNKNOWN-COMMAND", 3, true},
        TStateCase{3, R::CanShoot, "52 GAME STARTED", 3, true},
        TStateCase{3, R::CanShoot, "ERROR-1.0", 3, true}, TStateCase{3, R::CanShoot, "", 3, true},
        TStateCase{3, R::CanShoot, "04 Alpha", 3, true}, TStateCase{3, R::Positions, "05 1,x", 3, true},
        TStateCase{3, R::Positions, "04 Alpha", 3, true}, TStateCase{3, R::Shot, "06 YES", 3, true},
        TStateCase{2, R::IsStarted, "98 UNKNOWN-COMMAND", 2, true},
        TStateCase{2, R::Players, "03 clRed", 2, true}, TStateCase{2, R::IsStarted, "00 OK", 2, true},
        TStateCase{2, R::Players, "x", 2, true}, TStateCase{3, R::IsFinished, "04 Alpha", 3, true},
        TStateCase{3, R::IsStarted, "00 OK", 3, true},
        // a token goes back on the wire: only its exact form is taken
        TStateCase{2, R::Token, "12", 2, true}, TStateCase{2, R::Token, "12 abc", 2, true},
        TStateCase{2, R::Token, "12 abcdefghijklmnopqrstuvwxyzABCD012", 2, true},
        TStateCase{2, R::Token, "12 abcdefghijklmnopqrstuvwxyzAB D01", 2, true},
        TStateCase{2, R::Token,
                   "12 abcdefghijklmnopqrstuvwxyzAB\xe4"
                   "D01",
                   2, true},
        TStateCase{2, R::Token, "00 OK", 2, true},
        TStateCase{1, R::Password, "51 PASSWORD REQUIRED", 1, true},
        TStateCase{1, R::Password, "01 clRed kurs.bmp", 1, true},
        TStateCase{3, R::Board, "14 1,Anna,30", 3, true}, TStateCase{3, R::Board, "16 tables=1", 3, true},
        TStateCase{3, R::Status, "16 =1", 3, true}, TStateCase{3, R::Status, "14", 3, true}));

// Pipelined requests: each reply answers the oldest, also when replies come
// split across reads or several in one.
TEST_F(TOffline, RepliesAnswerTheRequestsInOrder) {
    InGame();
    // Throws away the lines sent on the way into the game, so the comparison below sees the four
    // requests only.
    G.TakeSent();
    G->Hold();
    G->RequestCanShoot();
    G->RequestPositions();
    G->RequestPlayers();
    G->RequestShots();
    G->Release();
    EXPECT_EQ(G.TakeSent(), (std::vector<std::string>{"CANSHOOT", "GETPOSITIONS", "GETPLAYERS", "GETSHOTS"}));
    EXPECT_EQ(G->GetOutstanding(), 4u);
    // No line end yet, so nothing is answered and all four requests stay outstanding.
    G->Receive("06 Y");
    EXPECT_EQ(G->GetOutstanding(), 4u);
    // This read ends the first line, brings the whole second one and begins the third: two
    // requests are answered, 4 - 2 = 2 remain, and "04 Alpha Be" has to be kept until the next
    // read supplies "ta".
    G->Receive("ES\r\n05 1,2 3,4\r\n04 Alpha Be");
    EXPECT_TRUE(G->GetCanShoot());
    EXPECT_EQ(G->GetPlayer(2).Pos.X, 3.0);
    EXPECT_EQ(G->GetOutstanding(), 2u);
    G->Receive("ta\r\n07 4 9\r\n");
    EXPECT_EQ(G->GetPlayer(2).Name, "Beta");
    EXPECT_EQ(G->GetPlayer(2).Shots, 9);
    EXPECT_EQ(G->GetOutstanding(), 0u);
    // Both counters run over the whole life of the game, so they also cover the greeting and the
    // join; they meet again once the queue is empty.
    EXPECT_EQ(G->GetAnsweredCount(), G->GetSentCount());
    EXPECT_TRUE(G.Errors.empty());
}

// A may-shoot answer asked before a shot does not give the right back.
TEST_F(TOffline, MayShootAskedBeforeTheShotIsStale) {
    InGame();
    // Gives the right to shoot first, so that there is something for the shot to take away.
    Reply("06 YES");
    // The queue now holds CANSHOOT and then SHOT. The first "06 YES" therefore answers a question
    // older than the shot and must not count; "00 OK" ends the shot, and only a question asked
    // after that gives the right back.
    G->RequestCanShoot();
    ASSERT_TRUE(G->SendShot({10, 0}));
    EXPECT_FALSE(G->GetCanShoot());
    G.Feed("06 YES"); // asked before the shot
    EXPECT_FALSE(G->GetCanShoot());
    G.Feed("00 OK");
    Reply("06 YES");
    EXPECT_TRUE(G->GetCanShoot());
}

TEST_F(TOffline, VersionRejectionKeepsTheServersVersion) {
    G->SendHello();
    G.Feed("ERROR-1.0");
    EXPECT_EQ(G->GetState(), P::StHelloRefused);
    EXPECT_EQ(G->GetServerVersion(), "1.0");
    // HELLO is not sent in the refused state, so the "00 OK" after it finds no request to answer
    // and cannot turn the refusal into a greeting.
    G->SendHello();
    G.Feed("00 OK"); // final
    EXPECT_EQ(G->GetState(), P::StHelloRefused);
}

TEST_F(TOffline, RefusalTextIsKept) {
    DriveTo(G, P::StGreeted);
    G->SendJoin("Beta");
    G.Feed("51 SERVER FULL");
    EXPECT_EQ(G->GetState(), P::StJoinRefused);
    // The text is kept without its code. The flag below tells a refusal of the name, after which
    // another JOIN may follow, from one like this that ends in StJoinRefused.
    EXPECT_EQ(G->GetRefusal(), "SERVER FULL");
    EXPECT_FALSE(G->GetNicknameRefused());
}

// What GETTOKEN and PASSWORD read is kept for the session to act on; a token
// the reply does not carry in its exact form is none.
TEST_F(TOffline, TokenAndPasswordRepliesAreKept) {
    using TReply = P::TPasswordReply;
    DriveTo(G, P::StGreeted);
    const std::pair<std::string, TReply> passwords[] = {{"00 OK", TReply::Accepted},
                                                        {"51 WRONG PASSWORD", TReply::Wrong},
                                                        {"98 UNKNOWN-COMMAND", TReply::Unknown}};
    for (const auto& [line, reply] : passwords) {
        // Sending a password clears the reply to the one before. Otherwise the second pass would
        // still read Accepted while its own answer is on the way. No answer here leaves the
        // greeted state, so the three can follow each other on one game.
        G->SendPassword("geheim");
        EXPECT_EQ(G->GetPasswordReply(), TReply::None);
        G.Feed(line);
        EXPECT_EQ(G->GetPasswordReply(), reply) << line;
    }
    // SendJoin passes a token on as it is given: these five characters would not do as a reply to
    // GETTOKEN, where the form is checked.
    G->SendJoin("Beta", "T0k3n");
    EXPECT_EQ(G->GetJoinToken(), "T0k3n");
    G.Feed("51 PASSWORD REQUIRED");
    EXPECT_TRUE(G->GetPasswordRequired());
    EXPECT_FALSE(G->GetNicknameRefused());
    // A new JOIN forgets what belonged to the last one, both the demand for a password and the
    // token, before any reply has come.
    G->SendJoin("Beta");
    EXPECT_FALSE(G->GetPasswordRequired());
    EXPECT_EQ(G->GetJoinToken(), "");
    G.Feed("01 clBlue kurs.bmp");
    // 10 + 10 + 10 + 2 = 32 characters, the length a reply must have; the "z" added further down
    // makes it 33, and that line is reported as an error.
    const std::string token = "0123456789abcdefghijABCDEFGHIJxy";
    G->RequestToken();
    G.Feed("12 " + token);
    EXPECT_EQ(G->GetToken(), token);
    G->RequestToken();
    G.Feed("12 " + token + "z");
    EXPECT_EQ(G->GetToken(), token) << "a malformed token replaces nothing";
    G->RequestToken();
    // Unlike a malformed token, this answer empties the one kept, and it does so without an error:
    // the single error counted below comes from the 33 characters.
    G.Feed("98 UNKNOWN-COMMAND");
    EXPECT_EQ(G->GetToken(), "");
    EXPECT_EQ(G.Errors.size(), 1u);
}

// Rule: a refused name leaves the connection greeted; the next JOIN is a new try.
TEST_F(TOffline, RefusedNicknameThenAnotherJoin) {
    DriveTo(G, P::StGreeted);
    G->SendJoin("Anna");
    G.Feed("51 NICKNAME TAKEN");
    EXPECT_EQ(G->GetState(), P::StGreeted);
    EXPECT_TRUE(G->GetNicknameRefused());
    EXPECT_EQ(G->GetRefusal(), "NICKNAME TAKEN");
    // Removes "JOIN Anna" and what went before it, so that only the second try is compared.
    G.TakeSent();
    ASSERT_TRUE(G->SendJoin("Berta"));
    EXPECT_EQ(G.TakeSent(), std::vector<std::string>{"JOIN Berta"});
    // Checked before the reply is fed: sending the new JOIN already clears the old refusal.
    EXPECT_FALSE(G->GetNicknameRefused());
    G.Feed("01 clBlue kurs.bmp");
    EXPECT_EQ(G->GetState(), P::StWaiting);
    EXPECT_EQ(G->GetNickname(), "Berta");
    EXPECT_EQ(G.Errors, std::vector<std::string>{});
}

// Rule: in the game ISSTARTED "55 NO" is the end of the round; START or a
// "06 YES" (someone else's START) begins the next, which nobody has finished.
TEST_F(TOffline, RoundEndsAndTheNextBegins) {
    DriveTo(G, P::StGame);
    // "06 YES" is fed to two different questions in this test. For ISFINISHED it sets the finished
    // flag; for ISSTARTED it says that a round is running, which clears that flag together with
    // the end of the round.
    G->RequestIsFinished();
    G.Feed("06 YES");
    EXPECT_TRUE(G->GetFinished());
    G->RequestIsStarted();
    G.Feed("55 NO");
    EXPECT_TRUE(G->GetRoundOver());
    G->SendStart();
    G.Feed("00 OK");
    EXPECT_FALSE(G->GetRoundOver());
    EXPECT_FALSE(G->GetFinished());

    // Builds the finished and ended round a second time, because the first was reset by this
    // player's own START and the next has to be reset by ISSTARTED alone.
    G->RequestIsFinished();
    G.Feed("06 YES");
    G->RequestIsStarted();
    G.Feed("55 NO");
    G->RequestIsStarted();
    G.Feed("06 YES");
    EXPECT_FALSE(G->GetRoundOver());
    EXPECT_FALSE(G->GetFinished());
    EXPECT_EQ(G->GetState(), P::StGame);
    EXPECT_EQ(G.Errors, std::vector<std::string>{});
}

TEST_F(TOffline, CanShootFollowsTheReplies) {
    InGame();
    Reply("06 YES");
    EXPECT_TRUE(G->GetCanShoot());
    Reply("53 BALL-IN-ACTION");
    EXPECT_FALSE(G->GetCanShoot());
    // Gives the right back first, so that "55 NO" has something to take away and is not merely
    // confirming what "53" left.
    Reply("06 YES");
    Reply("55 NO");
    EXPECT_FALSE(G->GetCanShoot());
    ASSERT_EQ(G->GetOutstanding(), 0u);
    G.Feed("06 YES"); // nothing outstanding: ignored
    EXPECT_FALSE(G->GetCanShoot());
}

TEST_F(TOffline, NameListFindsTheOwnEntry) {
    InGame();
    Reply("04 Alpha Beta");
    EXPECT_EQ(G->GetPlayerCount(), 2);
    // Entries are counted from 1, so "Beta", the name this game joined with, is number 2.
    EXPECT_EQ(G->GetOwnIndex(), 2);
    EXPECT_EQ(G->GetPlayer(1).Name, "Alpha");
    EXPECT_EQ(G->GetOwnPlayer().Name, "Beta");
    EXPECT_TRUE(G.Errors.empty());
}

TEST_F(TOffline, ColourListReadsEveryName) {
    InGame();
    // Colours are expected as 0xRRGGBB, with red in the highest byte: clRed is 0xFF0000 and clBlue
    // 0x0000FF.
    Reply("03 clRed clBlue clTeal clSilver");
    EXPECT_EQ(G->GetPlayerCount(), 4);
    EXPECT_EQ(G->GetPlayer(1).Color, 0xFF0000u);
    EXPECT_EQ(G->GetPlayer(2).Color, 0x0000FFu);
    EXPECT_EQ(G->GetPlayer(3).Color, 0x008080u);
    EXPECT_EQ(G->GetPlayer(4).Color, 0xC0C0C0u);
}

TEST_F(TOffline, PositionListReadsDecimalNumbers) {
    InGame();
    // Blanks part the entries and a comma parts X from Y, so the decimal sign has to be a point:
    // "-3,7.5" is X -3 and Y 7.5. An exponent is read as well, "1e2" being 100.
    Reply("05 10,20 30,40 -3,7.5 1e2,0");
    ASSERT_EQ(G->GetPlayerCount(), 4);
    EXPECT_EQ(G->GetPlayer(1).Pos.X, 10.0);
    EXPECT_EQ(G->GetPlayer(1).Pos.Y, 20.0);
    EXPECT_EQ(G->GetPlayer(2).Pos.X, 30.0);
    EXPECT_EQ(G->GetPlayer(2).Pos.Y, 40.0);
    EXPECT_EQ(G->GetPlayer(3).Pos.X, -3.0);
    EXPECT_EQ(G->GetPlayer(3).Pos.Y, 7.5);
    EXPECT_EQ(G->GetPlayer(4).Pos.X, 100.0);
    EXPECT_TRUE(G.Errors.empty());
}

TEST_F(TOffline, StrokeListReadsThe32BitRange) {
    InGame();
    // Takes the largest 32-bit value as valid; the bad entries further down begin one past it, at
    // 2147483648, and one below the smallest, at -2147483649.
    Reply("07 0 5 -1 2147483647");
    ASSERT_EQ(G->GetPlayerCount(), 4);
    EXPECT_EQ(G->GetPlayer(2).Shots, 5);
    EXPECT_EQ(G->GetPlayer(3).Shots, -1);
    EXPECT_EQ(G->GetPlayer(4).Shots, std::numeric_limits<std::int32_t>::max());
}

TEST_F(TOffline, BareCodeIsOneEmptyEntry) {
    InGame();
    Reply("04 Alpha Beta");
    Reply("04");
    // The shorter list lowers the count from 2 to 1 without wiping the entries behind it, so a
    // reader of the table has to go by the count and not by whether an entry has contents.
    EXPECT_EQ(G->GetPlayerCount(), 1);
    EXPECT_EQ(G->GetPlayer(1).Name, "");
    EXPECT_EQ(G->GetPlayer(2).Name, "Beta"); // beyond the count: old contents
    EXPECT_TRUE(G.Errors.empty());
}

TEST_F(TOffline, OwnIndexLastOneWinsAndStaysWhenAbsent) {
    InGame();
    Reply("04 Beta x Beta");
    EXPECT_EQ(G->GetOwnIndex(), 3);
    // A list without the own name leaves the index at 3 although it has only two entries. The
    // index may therefore lie beyond the current count until a list names the player again.
    Reply("04 Alpha Gamma");
    EXPECT_EQ(G->GetOwnIndex(), 3);
    Reply("04 Beta");
    EXPECT_EQ(G->GetOwnIndex(), 1);
}

TEST_F(TOffline, NoOwnPlayerAnswersAnEmptyRecord) {
    InGame();
    // No list has named "Beta" yet, so there is no own entry. The positions that follow fill
    // entries 1 and 2, which shows that the own position is not taken from some other player's.
    Reply("04 Alpha Gamma");
    Reply("05 10,20 30,40");
    EXPECT_FALSE(G->HasOwnPlayer());
    EXPECT_EQ(G->GetOwnPlayer().Name, "");
    EXPECT_EQ(G->GetOwnPos().X, 0.0);
    EXPECT_EQ(G->GetOwnPos().Y, 0.0);
    // Valid indexes run from 1 to 100. The values just outside and far outside must give the empty
    // record instead of reading past the table.
    for (const int index : {-1, 0, 101, std::numeric_limits<int>::max()})
        EXPECT_EQ(G->GetPlayer(index).Name, "") << index;
}

// A list never touches anything outside the table of 100 entries.
TEST_F(TOffline, ListOfMoreThan100EntriesFillsTheTableOnly) {
    InGame();
    std::string names = "04";
    for (int i = 1; i <= 150; ++i)
        names += " P" + std::to_string(i);
    Reply(names);
    EXPECT_EQ(G->GetPlayerCount(), 100);
    EXPECT_EQ(G->GetPlayer(100).Name, "P100");
    // The names run from P1 to P150 and "Beta" is not among them, so the index keeps its starting
    // value 0.
    EXPECT_EQ(G->GetOwnIndex(), 0);

    // Beyond entry 100 nothing is even read: a bad entry there is no error.
    std::string colours = "03";
    // One hundred good entries fill the table, which makes the unknown colour entry 101, the first
    // one that is not looked at.
    for (int i = 1; i <= 100; ++i)
        colours += " clLime";
    Reply(colours + " clNoSuchColour");
    EXPECT_EQ(G->GetPlayerCount(), 100);
    EXPECT_EQ(G->GetPlayer(100).Color, 0x00FF00u);
    EXPECT_TRUE(G.Errors.empty());
}

// An entry that does not convert stops the list: the count includes it, the
// entries before it are new, it and the rest keep their old values, and the
// wait ends.
struct TBadEntryCase {
    // Gives all three entries known values, so that the test can tell an entry kept from one that
    // was reset.
    std::string Before; // all three entries valid
    std::string Line;   // entry 1 valid, entry 2 not
};

class TBadEntry : public TOffline, public ::testing::WithParamInterface<TBadEntryCase> {};

TEST_P(TBadEntry, StopsTheListAndEndsTheWait) {
    InGame();
    Reply(GetParam().Before);
    // Copies taken before the bad line is fed, since that line writes into the same table.
    const P::TPlayer old2 = G->GetPlayer(2);
    const P::TPlayer old3 = G->GetPlayer(3);
    const P::TPlayer old1 = G->GetPlayer(1);
    Reply(GetParam().Line);
    EXPECT_EQ(G->GetState(), P::StGame);
    EXPECT_EQ(G->GetOutstanding(), 0u);
    ASSERT_EQ(G.Errors.size(), 1u);
    // The message counts entries from 1 as the table does, so the bad one is named "Eintrag 2".
    EXPECT_NE(G.Errors[0].find("Eintrag 2"), std::string::npos) << G.Errors[0];
    EXPECT_EQ(G->GetPlayerCount(), 2);
    const P::TPlayer new1 = G->GetPlayer(1), new2 = G->GetPlayer(2), new3 = G->GetPlayer(3);
    // A list carries only one kind of value, so just one of the three can have changed. Each row's
    // line begins with an entry other than the one before: clLime becomes clRed, 7 becomes 1, 9
    // becomes 1.
    EXPECT_TRUE(new1.Color != old1.Color || new1.Pos.X != old1.Pos.X || new1.Shots != old1.Shots);
    EXPECT_EQ(new2.Color, old2.Color);
    EXPECT_EQ(new2.Pos.X, old2.Pos.X);
    EXPECT_EQ(new2.Pos.Y, old2.Pos.Y);
    EXPECT_EQ(new2.Shots, old2.Shots);
    EXPECT_EQ(new3.Color, old3.Color);
    EXPECT_EQ(new3.Pos.X, old3.Pos.X);
    EXPECT_EQ(new3.Shots, old3.Shots);
}

// Two blanks in a row enclose an empty entry and are not read as one gap: in "07 1  5" entry 2 is
// empty and the 5 would be entry 3. Numbers must be finite and use up their whole entry, so "nan",
// "1e999", "1.5" as a stroke count and "1,2,3" as a position all stop the list.
INSTANTIATE_TEST_SUITE_P(
    Entries, TBadEntry,
    ::testing::Values(
        TBadEntryCase{"03 clLime clLime clLime", "03 clRed clNoSuchColour clBlue"},
        TBadEntryCase{"03 clLime clLime clLime", "03 clRed  clBlue"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 3 5,6"}, TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 4,x 5,6"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 nan,1 5,6"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 inf,1 5,6"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 1e999,1 5,6"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 1,2,3 5,6"}, TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 ,1 5,6"},
        TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 3, 5,6"}, TBadEntryCase{"05 7,7 7,7 7,7", "05 1,2 3;4 5,6"},
        TBadEntryCase{"07 9 9 9", "07 1 2147483648 5"}, TBadEntryCase{"07 9 9 9", "07 1 -2147483649 5"},
        TBadEntryCase{"07 9 9 9", "07 1 1.5 5"}, TBadEntryCase{"07 9 9 9", "07 1 +2 5"},
        TBadEntryCase{"07 9 9 9", "07 1  5"}));

// The JOIN reply: colour, course file, and the course loaded from the
// working directory (or the fallback folder when it is not there).
TEST_F(TOffline, JoinReplyLoadsTheCourseFromTheWorkingDirectory) {
    QTemporaryDir work;
    WriteCourse(work.filePath("kurs.bmp"), 64, 48); // differs from the fallback's 40 x 30
    // Declared after the folder, so it is destroyed before the folder is removed.
    TWorkingDir cd(work.path());
    DriveTo(G, P::StGreeted);
    G->SendJoin("Beta");
    G.Feed("01 clBlue kurs.bmp");
    EXPECT_EQ(G->GetState(), P::StWaiting);
    EXPECT_EQ(G->GetColor(), "clBlue");
    EXPECT_EQ(G->GetCourseFile(), "kurs.bmp");
    EXPECT_EQ(G->GetCourse().Width(), 64);
    EXPECT_EQ(G->GetCourse().GetStartPos().X, 5.0);
    EXPECT_TRUE(G.Errors.empty());
}

TEST_F(TOffline, JoinReplyFallsBackToTheCourseFolder) {
    DriveTo(G, P::StGreeted);
    G->SendJoin("Beta");
    G.Feed("01 clRed kurs.bmp");
    EXPECT_EQ(G->GetState(), P::StWaiting);
    EXPECT_EQ(G->GetCourse().Width(), 40);
    EXPECT_TRUE(G.Errors.empty());
}

TEST_F(TOffline, JoinReplyWithoutSpaceIsAllCourseFile) {
    DriveTo(G, P::StGreeted);
    G->SendJoin("Beta");
    // The rest after the code is split at a blank. Without one there is no colour, and the whole
    // rest is the file name, which still loads from the fallback folder.
    G.Feed("01 kurs.bmp");
    EXPECT_EQ(G->GetState(), P::StWaiting);
    EXPECT_EQ(G->GetColor(), "");
    EXPECT_EQ(G->GetCourseFile(), "kurs.bmp");
    EXPECT_EQ(G->GetCourse().Width(), 40);
}

TEST_F(TOffline, CourseThatCannotBeLoadedIsReportedAndTheJoinStands) {
    QTemporaryDir work;
    QFile broken(work.filePath("kaputt.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The file starts with the two letters of a bitmap but has no valid header, so it can be
    // opened and fails only when read. The other name, fehlt.bmp, fails earlier because there is
    // no such file.
    broken.write("BM no bitmap at all");
    broken.close();
    TWorkingDir cd(work.path());
    for (const std::string name : {"fehlt.bmp", "kaputt.bmp"}) {
        SCOPED_TRACE(name);
        // A game of its own for each name, without the fixture's fallback folder, so the working
        // directory is what decides and the error count starts afresh.
        TRecordedGame game;
        DriveTo(game, P::StGreeted);
        game->SendJoin("Beta");
        game.Feed("01 clLime " + name);
        EXPECT_EQ(game->GetState(), P::StWaiting);
        EXPECT_EQ(game->GetColor(), "clLime");
        EXPECT_EQ(game->GetCourse().Width(), 0);
        ASSERT_EQ(game.Errors.size(), 1u);
        EXPECT_NE(game.Errors[0].find(name), std::string::npos) << game.Errors[0];
    }
}

// The server names a file, not a place: a name that would reach another
// folder is refused even where a course is waiting there.
class TCoursePath : public ::testing::TestWithParam<std::string> {};

TEST_P(TCoursePath, OnlyABareFileNameIsLoaded) {
    QTemporaryDir root;
    WriteCourse(root.filePath("x.bmp"));
    WriteCourse(root.filePath("work/a/b.bmp"));
    WriteCourse(root.filePath("work/a\\b.bmp"));
    WriteCourse(root.filePath("fallback/x.bmp"));
    TWorkingDir cd(root.filePath("work"));
    std::string name = GetParam();
    // The folder's path is known only while the test runs, but the parameters are fixed before
    // that, so a placeholder stands in for the absolute name.
    if (name == "<absolute>")
        name = root.filePath("x.bmp").toStdString();

    TRecordedGame game;
    game->SetCourseFallbackDir(
        root.filePath("fallback/sub").toStdString()); // "../x.bmp" from here exists too
    DriveTo(game, P::StGreeted);
    game->SendJoin("Beta");
    game.Feed("01 clRed " + name);
    EXPECT_EQ(game->GetState(), P::StWaiting);
    EXPECT_EQ(game->GetCourse().Width(), 0);
    EXPECT_EQ(game.Errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, TCoursePath,
                         ::testing::Values("../x.bmp", "a/b.bmp", "a\\b.bmp", "..", ".", "", "<absolute>"));

// What each request operation puts on the wire, in every state. The states
// 102 and 103 are 2 and 3 with a request outstanding: requests do not wait
// for each other, so they send there too.
namespace {

constexpr int WaitingBusy = 102;
constexpr int GameBusy = 103;

// One request operation and what it may send. A state that Allowed does not list is itself an
// expectation: there the call must send nothing and queue nothing.
struct TRequestCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* Name;
    std::function<void(P&)> Call;
    std::map<int, std::string> Allowed; // state -> line sent
};

class TRequestInState : public ::testing::TestWithParam<TRequestCase> {};

// Only states listed here are tried. A new state has to be added, and then each row of the table
// below says by its map whether the operation may send in it.
const int AllStates[] = {0, 1, 2, 3, WaitingBusy, GameBusy, 50, 51, 52};

} // namespace

TEST_P(TRequestInState, SendsOnlyInItsState) {
    for (const int state : AllStates) {
        SCOPED_TRACE("state " + std::to_string(state));
        TRecordedGame game;
        DriveTo(game, P::TState(state > 100 ? state - 100 : state));
        if (state == WaitingBusy)
            game->RequestIsStarted();
        if (state == GameBusy)
            game->RequestCanShoot();
        const P::TState before = game->GetState();
        // Taken after the extra request of a busy state, so the starting count there already
        // includes it; TakeSent then removes that request's line, and what is left afterwards
        // comes from the call alone.
        const std::size_t outstanding = game->GetOutstanding();
        game.TakeSent();
        GetParam().Call(*game);
        const std::vector<std::string> sent = game.TakeSent();
        // Sending does not move the state, only a reply does; this holds for each operation in the
        // table, START included.
        EXPECT_EQ(game->GetState(), before);
        const auto it = GetParam().Allowed.find(state);
        if (it == GetParam().Allowed.end()) {
            EXPECT_EQ(sent, std::vector<std::string>{});
            EXPECT_EQ(game->GetOutstanding(), outstanding);
        } else {
            EXPECT_EQ(sent, std::vector<std::string>{it->second});
            EXPECT_EQ(game->GetOutstanding(), outstanding + 1);
        }
    }
}

// The maps follow the course of a connection: HELLO in 0, JOIN and PASSWORD in 1, token, start and
// name list from the waiting room on, the rest only in the game. The refused states 50, 51 and 52
// appear in no row because nothing more is sent after them.
INSTANTIATE_TEST_SUITE_P(
    Operations, TRequestInState,
    ::testing::Values(
        TRequestCase{"SendHello", [](P& g) { g.SendHello(); }, {{0, "HELLO 1.0"}}},
        TRequestCase{"SendJoin", [](P& g) { g.SendJoin("Gamma"); }, {{1, "JOIN Gamma"}}},
        TRequestCase{
            "SendJoinWithToken", [](P& g) { g.SendJoin("Gamma", "T0k3n"); }, {{1, "JOIN Gamma T0k3n"}}},
        TRequestCase{"SendPassword", [](P& g) { g.SendPassword("a b"); }, {{1, "PASSWORD a b"}}},
        TRequestCase{"RequestToken",
                     [](P& g) { g.RequestToken(); },
                     {{2, "GETTOKEN"}, {WaitingBusy, "GETTOKEN"}, {3, "GETTOKEN"}, {GameBusy, "GETTOKEN"}}},
        TRequestCase{"SendStart",
                     [](P& g) { g.SendStart(); },
                     {{2, "START"}, {WaitingBusy, "START"}, {3, "START"}, {GameBusy, "START"}}},
        TRequestCase{
            "RequestIsStarted",
            [](P& g) { g.RequestIsStarted(); },
            {{2, "ISSTARTED"}, {WaitingBusy, "ISSTARTED"}, {3, "ISSTARTED"}, {GameBusy, "ISSTARTED"}}},
        TRequestCase{"RequestIsFinished",
                     [](P& g) { g.RequestIsFinished(); },
                     {{3, "ISFINISHED"}, {GameBusy, "ISFINISHED"}}},
        TRequestCase{
            "RequestPlayers",
            [](P& g) { g.RequestPlayers(); },
            {{2, "GETPLAYERS"}, {3, "GETPLAYERS"}, {WaitingBusy, "GETPLAYERS"}, {GameBusy, "GETPLAYERS"}}},
        TRequestCase{
            "RequestColors", [](P& g) { g.RequestColors(); }, {{3, "GETCOLORS"}, {GameBusy, "GETCOLORS"}}},
        TRequestCase{"RequestPositions",
                     [](P& g) { g.RequestPositions(); },
                     {{3, "GETPOSITIONS"}, {GameBusy, "GETPOSITIONS"}}},
        TRequestCase{
            "RequestCanShoot", [](P& g) { g.RequestCanShoot(); }, {{3, "CANSHOOT"}, {GameBusy, "CANSHOOT"}}},
        TRequestCase{
            "RequestShots", [](P& g) { g.RequestShots(); }, {{3, "GETSHOTS"}, {GameBusy, "GETSHOTS"}}},
        TRequestCase{"SendShot",
                     [](P& g) {
                         g.SendShot({12.9, -7.9});
                     },
                     {{3, "SHOT 12 -7"}, {GameBusy, "SHOT 12 -7"}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RequestOnce, HelloAndJoinGoOutOnceAndTheNicknameIsKeptOnlyWhenSent) {
    TRecordedGame game;
    game->SendJoin("Early"); // state 0: nothing
    EXPECT_EQ(game->GetNickname(), "");
    game->SendHello();
    // The state is still 0, where HELLO is allowed, so it is the unanswered first one that holds
    // this back. JOIN behaves the same: "Other" is not sent, and the nickname stays the one the
    // server was told.
    game->SendHello();
    game.Feed("00 OK");
    game->SendJoin("Beta");
    game->SendJoin("Other");
    EXPECT_EQ(game->GetNickname(), "Beta");
    EXPECT_EQ(game.TakeSent(), (std::vector<std::string>{"HELLO 1.0", "JOIN Beta"}));
}

TEST(RequestOnce, NothingIsSentOrQueuedWhileTheLinkIsDown) {
    TRecordedGame game;
    DriveTo(game, P::StGame);
    game->Drop("weg");
    game.TakeSent();
    // The state would allow this request, but the link is down. Queuing it all the same would
    // leave a request waiting for a reply that cannot come.
    EXPECT_FALSE(game->RequestPositions());
    EXPECT_EQ(game->GetOutstanding(), 0u);
    EXPECT_EQ(game.TakeSent(), std::vector<std::string>{});
}

TEST(RequestOnce, ShotComponentsAreTruncatedTowardZero) {
    // Fractions are cut, not rounded, and -0.9 becomes 0 without a minus sign. 1e20 is larger than
    // a 64-bit integer can hold, so the digits cannot come from a conversion to one.
    const std::pair<TBallPos, std::string> cases[] = {
        {{12.9, -7.9}, "SHOT 12 -7"},
        {{-0.9, 0.9}, "SHOT 0 0"},
        {{200, -200}, "SHOT 200 -200"},
        {{-7.5, -7.5}, "SHOT -7 -7"},
        {{1e20, 1}, "SHOT 100000000000000000000 1"},
    };
    TRecordedGame game;
    DriveTo(game, P::StGame);
    game.TakeSent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        game->SendShot(c.first);
        EXPECT_EQ(game.TakeSent(), std::vector<std::string>{c.second});
        game.Feed("00 OK");
    }
}

TEST(RequestOnce, ShotThatIsNoNumberIsNotSent) {
    TRecordedGame game;
    DriveTo(game, P::StGame);
    game.Errors.clear(); // the course of the JOIN reply is not there
    game.TakeSent();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad component is enough, whether it is X or Y. Each of the three vectors is reported as
    // an error, which makes the 3 below, and none enters the queue.
    for (const TBallPos vector : {TBallPos{nan, 0}, TBallPos{0, inf}, TBallPos{-inf, 1}}) {
        game->SendShot(vector);
        EXPECT_EQ(game.TakeSent(), std::vector<std::string>{});
        EXPECT_EQ(game->GetOutstanding(), 0u);
    }
    EXPECT_EQ(game.Errors.size(), 3u);
}

namespace {

// The game is built in SetUp and held by a pointer because it needs the port of the server that is
// already there. Fake is declared first and so outlives the game connected to it.
struct TConnectedGame : ::testing::Test {
    TFakeServer Fake;
    std::unique_ptr<TRecordedGame> G;

    void SetUp() override {
        G = std::make_unique<TRecordedGame>("127.0.0.1", Fake.Port());
        // Waits for both ends: the server has the client, and the client has noticed that it is
        // connected. A request made before that would be dropped.
        ASSERT_TRUE(Fake.WaitClient());
        ASSERT_TRUE(WaitUntil([&] { return (*G)->IsConnected(); }));
    }
};

} // namespace

TEST_F(TConnectedGame, ReplyFromTheSocketReachesTheStateMachine) {
    (*G)->SendHello();
    EXPECT_EQ(Fake.Answer("ERROR-2.0"), "HELLO 1.0");
    // The reply comes over a real socket some time after it was sent, so the state is waited for
    // and not read at once.
    ASSERT_TRUE(WaitUntil([&] { return (*G)->GetState() == P::StHelloRefused; }));
    EXPECT_EQ((*G)->GetServerVersion(), "2.0");
}

TEST_F(TConnectedGame, LinkEventsReachTheOwner) {
    // The connection made in SetUp must have been reported exactly once before the next event is
    // provoked.
    EXPECT_EQ(G->Links, std::vector<TClient::TLink>{TClient::TLink::Connected});
    Fake.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return G->Links.size() == 2; }));
    EXPECT_EQ(G->Links[1], TClient::TLink::Lost);
    // A server that closes the connection is a link event only; it does not also appear among the
    // errors.
    EXPECT_TRUE(G->Errors.empty());
}

TEST(PuttpartieLinkTest, RefusedConnectionReachesTheOwnerOnce) {
    TRecordedGame game("127.0.0.1", ClosedPort());
    // The failure is not reported from within the constructor, so an owner still building its game
    // is not called back too early.
    EXPECT_TRUE(game.Links.empty());
    ASSERT_TRUE(WaitUntil([&] { return !game.Links.empty(); }));
    // The list is compared only after this, so that a second report of the same failure would show
    // up in it.
    Settle();
    EXPECT_EQ(game.Links, std::vector<TClient::TLink>{TClient::TLink::Failed});
    game->SendHello(); // dropped; the state machine goes on as it would
    EXPECT_EQ(game->GetState(), P::StInitial);
}

TEST(PuttpartieLinkTest, EmptyHostThrows) {
    // An empty host is told to the caller by an exception from the constructor, unlike a refused
    // connection, which arrives later as a link event.
    EXPECT_THROW(TPuttpartie(""), TClientError);
}
