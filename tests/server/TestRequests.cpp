// Request handling through in-process connections: what each request answers
// and what it does to the player table.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every row of the command table is a request the server answers with one
// line of its own (never "98"), each name once; docs/rules.md lists the same
// requests in the same order, with the same kinds.
TEST(CommandTable, EveryCommandIsAnsweredAndListedInTheDocs) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    std::vector<std::string> names;
    // One connection asks every row in turn, so each request meets whatever state the earlier ones
    // left. The arguments " 1 1" keep that state bare: with a space in the name, JOIN and
    // SUBSCRIBE are refused, so the line gains neither a slot nor a subscription.
    for (const auto& c : TPuttzentrale::Commands()) {
        const std::string name(c.Name);
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
        const std::string reply = a.Ask(name + " 1 1");
        // Ask joins several reply lines with '|', so a reply without one is a single line. A
        // SUBSCRIBE that went through would fail here, since it answers with the whole table.
        EXPECT_EQ(reply.find('|'), std::string::npos) << name << ": " << reply;
        EXPECT_NE(reply, "98 UNKNOWN-COMMAND") << name;
    }
    std::ifstream readme(PUTT_SOURCE_DIR "/docs/rules.md");
    // Stops the test here, because an unreadable file would otherwise show up only as an empty
    // list at the very end.
    ASSERT_TRUE(readme) << "docs/rules.md not found";
    std::vector<std::string> listed;
    std::string line;
    bool inSection = false;
    while (std::getline(readme, line)) {
        // Each heading, whatever its level, sets the flag anew: only the exact text "### Requests"
        // opens the section, and the next line that starts with '#' closes it.
        if (line.rfind("#", 0) == 0)
            inSection = line == "### Requests";
        // Rows count only if they start with a bar and a space. A separator written "|---" drops
        // out by that alone, while the column titles need the check for "| request".
        if (!inSection || line.rfind("| ", 0) != 0 || line.rfind("| request", 0) == 0)
            continue;
        // Cuts the first two cells out of the row. For "| NAME | poll |" the find gives end = 6,
        // the name is the 4 characters from 2, and the kind starts at 9 and runs to the space at
        // 13, so 13 - 6 - 3 = 4 characters.
        const std::size_t end = line.find(" |", 2);
        const std::string name = line.substr(2, end - 2);
        const std::string kind = line.substr(end + 3, line.find(' ', end + 3) - end - 3);
        listed.push_back(name);
        const auto& table = TPuttzentrale::Commands();
        const auto it =
            std::find_if(table.begin(), table.end(), [&](const auto& c) { return c.Name == name; });
        // Must be an ASSERT: the next check dereferences the iterator, which would be invalid for
        // a name the table lacks.
        ASSERT_NE(it, table.end()) << name << " is listed but not in the table";
        EXPECT_EQ(kind, it->Poll ? "poll" : "event") << name;
    }
    // Comparing the whole lists catches what the row checks cannot: a command the docs leave out,
    // a row listed twice, or a different order.
    EXPECT_EQ(listed, names);
}

TEST(Requests, FreshServerAnswersFromItsEmptyTable) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    // Empty lists answer with the bare code and no trailing space. Command names are
    // case-sensitive and GETPLAYERS ignores an argument, but HELLO compares everything after its
    // one space exactly, so "1.00", a second space or a trailing one is refused.
    Play(a, {{"GETPLAYERS", "04"},
             {"GETCOLORS", "03"},
             {"GETPOSITIONS", "05"},
             {"GETSHOTS", "07"},
             {"ISSTARTED", "55 NO"},
             {"ISFINISHED", "06 YES"},
             {"GETMAP", "02 test.bmp"},
             {"", "98 UNKNOWN-COMMAND"},
             {"hello 1.0", "98 UNKNOWN-COMMAND"},
             {"GETPLAYERS now", "04"},
             {"HELLO 1.0", "00 OK"},
             {"HELLO 1.00", "ERROR-1.0"},
             {"HELLO  1.0", "ERROR-1.0"},
             {"HELLO 1.0 ", "ERROR-1.0"},
             {"HELLO", "ERROR-1.0"}});
}

// The lists are built once per change, and every change shows in the very
// next answer, with no motion step between: a join, a rename, a shot, a leave.
TEST(Requests, ListsAnswerEveryChangeAtOnce) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"}, {"GETPLAYERS", "04 Anna"}, {"GETSHOTS", "07 0"}});
    Play(b, {{"JOIN Bert", "01 clYellow test.bmp"}});
    Play(a, {{"GETPLAYERS", "04 Anna Bert"},
             {"GETCOLORS", "03 clBlue clYellow"},
             {"GETPOSITIONS", "05 12,7 12,7"},
             {"START", "00 OK"},
             {"GETSHOTS", "07 0 0"},
             {"SHOT 50 -30", "00 OK"},
             {"GETSHOTS", "07 1 0"},
             {"GETPOSITIONS", "05 12,7 12,7"}});
    f.Server->MoveBalls();
    // A copy of the place after one step. The shot alone left GETPOSITIONS at 12,7; only the
    // motion step moves the ball.
    const TBallPos moved = f.Server->Player(1).Pos;
    // Without real movement the next comparison would pass on an outdated list as well.
    ASSERT_FALSE(moved.X == 12.0 && moved.Y == 7.0) << "the shot rolls";
    // GETPOSITIONS cuts the fraction off instead of rounding, as the int casts do here: 17.80 is
    // told as 17.
    EXPECT_EQ(a.Ask("GETPOSITIONS"),
              "05 " + std::to_string(int(moved.X)) + "," + std::to_string(int(moved.Y)) + " 12,7");
    // The rename keeps slot 2 and its yellow, so only the name list differs from before.
    Play(b, {{"JOIN Cleo", "01 clYellow test.bmp"}});
    Play(a, {{"GETPLAYERS", "04 Anna Cleo"}, {"GETCOLORS", "03 clBlue clYellow"}});
    b.Drop();
    // Bert's entry goes from all the lists together, while Anna keeps the stroke she has made.
    Play(a, {{"GETPLAYERS", "04 Anna"}, {"GETCOLORS", "03 clBlue"}, {"GETSHOTS", "07 1"}});
}

TEST(Requests, WholeGameOnOneConnection) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    // The order of the rows matters, as each builds on the state before it. The SHOT before START
    // is refused and must not count: GETSHOTS says 1 at the end, not 2.
    Play(a, {{"JOIN Anna", "01 clBlue test.bmp"},
             {"GETPLAYERS", "04 Anna"},
             {"GETCOLORS", "03 clBlue"},
             {"GETPOSITIONS", "05 12,7"},
             {"GETSHOTS", "07 0"},
             {"CANSHOOT", "55 NO"},
             {"SHOT 50 -30", "53 BALL-IN-ACTION"},
             {"START", "00 OK"},
             {"ISSTARTED", "06 YES"},
             {"START", "52 GAME STARTED"},
             {"JOIN Bert", "01 clBlue test.bmp"}, // renames, in the game too
             {"CANSHOOT", "06 YES"},
             {"SHOT 50 -30", "00 OK"}});
    const TPlayer& p = f.Server->Player(1);
    // The velocity is a tenth of the shot's numbers: 50 and -30 become 5.0 and -3.0, and the speed
    // is the root of 25 + 9, about 5.831. No motion step has run yet, so nothing has slowed the
    // ball.
    EXPECT_DOUBLE_EQ(p.VX, 5.0);
    EXPECT_DOUBLE_EQ(p.VY, -3.0);
    EXPECT_NEAR(p.Speed, 5.831, 1e-3);
    // The refused second shot leaves the count at 1, and the name taken in mid-game stays.
    Play(a, {{"CANSHOOT", "55 NO"},
             {"SHOT 50 -30", "53 BALL-IN-ACTION"},
             {"GETSHOTS", "07 1"},
             {"GETPLAYERS", "04 Bert"}});
}

TEST(Requests, LogHoldsRequestAndReplyWithThePeer) {
    TServerFixture f(false);
    TLine a(*f.Server, 4711, "10.1.2.3");
    a.Ask("JOIN Anna");
    // An ASSERT, since the lines are indexed next. Exactly two also means that opening the
    // connection wrote none of its own.
    ASSERT_EQ(f.Log.Lines.size(), 2u);
    EXPECT_EQ(f.Log.Lines[0], "JOIN Anna from 10.1.2.3:4711");
    EXPECT_EQ(f.Log.Lines[1], "01 clBlue test.bmp to 10.1.2.3:4711");
}

TEST(Requests, SlotColoursFollowTheSlotNumber) {
    TServerFixture f(false);
    std::vector<std::unique_ptr<TLine>> lines;
    // Ten colours that repeat: slot n has the colour at index (n - 1) % 10, so slot 11 is blue
    // again.
    const char* expected[] = {"clBlue",   "clYellow", "clLime", "clPurple", "clSilver", "clBlack",
                              "clMaroon", "clOlive",  "clTeal", "clRed",    "clBlue"};
    for (int i = 0; i < 11; ++i) {
        // The vector keeps every connection open, so each JOIN finds the earlier slots taken and
        // gets the next one.
        lines.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
        EXPECT_EQ(lines.back()->Ask("JOIN p" + std::to_string(i + 1)),
                  std::string("01 ") + expected[i] + " test.bmp");
    }
}

TEST(Requests, NicknameRules) {
    // Line is sent exactly as written, blanks included. Players shows what the request left
    // behind: a refused JOIN must leave the table empty, which is the bare "04".
    struct TCase {
        std::string Line;
        std::string Reply;
        std::string Players; // GETPLAYERS afterwards
    } cases[] = {
        {"JOIN", "01 clBlue test.bmp", "04 JOIN"}, // no space: the whole line is the argument
        {"JOIN ", "51 INVALID NICKNAME", "04"},    // an empty entry would break every list
        {"JOIN Anna Berta", "51 INVALID NICKNAME", "04"},
        {"JOIN ---", "51 INVALID NICKNAME", "04"},
        {"JOIN  ", "51 INVALID NICKNAME", "04"},
        {"JOIN -- -", "51 INVALID NICKNAME", "04"},
        {"JOIN ----", "01 clBlue test.bmp", "04 ----"},
        {"JOIN " + std::string(20, 'x'), "01 clBlue test.bmp", "04 " + std::string(20, 'x')},
        {"JOIN " + std::string(21, 'x'), "51 INVALID NICKNAME", "04"},
        {"JOIN a\x01", "51 INVALID NICKNAME", "04"},
        {"JOIN a\x7f", "51 INVALID NICKNAME", "04"},
        {"JOIN a\tb", "51 INVALID NICKNAME", "04"},
        {"JOIN J\xf6rg", "01 clBlue test.bmp", "04 J\xf6rg"}, // Latin-1 letters are characters
        {"JOIN " + std::string(20, '\xe9'), "01 clBlue test.bmp", "04 " + std::string(20, '\xe9')},
        {"JOIN " + std::string(21, '\xe9'), "51 INVALID NICKNAME", "04"}, // bytes are counted, not letters
        {"JOIN a\x1f", "51 INVALID NICKNAME", "04"},
        {"JOIN a\x80\xff", "51 INVALID NICKNAME", "04"}, // a C1 control byte shows as nothing
        {"JOIN a\xa1\xff", "01 clBlue test.bmp", "04 a\xa1\xff"},
        {"JOIN trail ", "51 INVALID NICKNAME", "04"}, // a space after the name is a space in it, as before it
        {"JOIN  lead", "51 INVALID NICKNAME", "04"},
        {"JOIN Anna\xa0", "51 INVALID NICKNAME", "04"}, // looks like "Anna" in every list
        {"JOIN An\xadna", "51 INVALID NICKNAME", "04"},
    };
    for (const auto& c : cases) {
        // A new server for each case, so that a name accepted in one cannot show up in the list of
        // the next.
        TServerFixture f(false);
        TLine a(*f.Server, 1000);
        EXPECT_EQ(a.Ask(c.Line), c.Reply) << c.Line;
        EXPECT_EQ(a.Ask("GETPLAYERS"), c.Players) << c.Line;
    }
}

TEST(Requests, SecondJoinRenamesTheSameSlot) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    a.Ask("JOIN Anna");
    b.Ask("JOIN Bert");
    // The connection already holds slot 1, so it gets the same colour again and stays ahead of
    // Bert in the list.
    EXPECT_EQ(a.Ask("JOIN Anja"), "01 clBlue test.bmp");
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Anja Bert");
    // A refused rename leaves the old name standing and does not cost the player the slot.
    EXPECT_EQ(a.Ask("JOIN a b"), "51 INVALID NICKNAME");
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Anja Bert");
    a.Drop();
    // One leave removes Anja entirely, which shows that the rename took no second slot.
    EXPECT_EQ(b.Ask("GETPLAYERS"), "04 Bert");
}

TEST(Requests, ConnectionWithoutSlotMayNotShoot) {
    TServerFixture f(false);
    TLine player(*f.Server, 1000), stranger(*f.Server, 1001);
    player.Ask("JOIN Anna");
    EXPECT_EQ(stranger.Ask("SHOT 50 0"), "53 BALL-IN-ACTION"); // before START
    EXPECT_EQ(stranger.Ask("START"), "00 OK");                 // anyone may start
    EXPECT_EQ(stranger.Ask("CANSHOOT"), "55 NO");
    // The game runs now, so this refusal comes from the missing slot and no longer from the
    // missing START. The reply is the same in both cases.
    EXPECT_EQ(stranger.Ask("SHOT 50 0"), "53 BALL-IN-ACTION");
    EXPECT_EQ(player.Ask("CANSHOOT"), "06 YES");
    // Slots count from 1. No ball may have been set rolling by the stranger's shots, neither the
    // player's nor that of an empty slot.
    for (int i = 1; i <= MaxPlayers; ++i)
        EXPECT_EQ(f.Server->Player(i).Speed, 0.0) << "slot " << i;
    // The leave of a connection without a slot must not free anyone else's.
    stranger.Drop();
    EXPECT_EQ(player.Ask("GETPLAYERS"), "04 Anna");
}

TEST(Requests, FullTableRefusesFurtherJoins) {
    TServerFixture f(false);
    std::vector<std::unique_ptr<TLine>> lines;
    for (int i = 1; i <= MaxPlayers; ++i) {
        lines.push_back(std::make_unique<TLine>(*f.Server, 2000 + i));
        // Only the code is compared, because the colour changes from slot to slot. The port 2000 +
        // i ties each connection to slot i, which the Id check below relies on.
        ASSERT_EQ(lines.back()->Ask("JOIN p" + std::to_string(i)).substr(0, 3), "01 ");
    }
    TLine late(*f.Server, 5000);
    EXPECT_EQ(late.Ask("JOIN late"), "51 SERVER FULL");
    // The refused JOIN must not have overwritten any seated player's name or address.
    for (int i = 1; i <= MaxPlayers; ++i) {
        EXPECT_EQ(f.Server->Player(i).Name, "p" + std::to_string(i));
        EXPECT_EQ(f.Server->Player(i).Id, "127.0.0.1:" + std::to_string(2000 + i));
    }
    // A freed slot is taken by the next JOIN, with the slot's colour and a clean ball.
    lines[41]->Drop();
    // The same connection that was refused asks again and gets in. The line at index 41 was the
    // 42nd to join, hence slot 42, and (42 - 1) % 10 = 1 is yellow.
    EXPECT_EQ(late.Ask("JOIN late"), "01 clYellow test.bmp"); // slot 42
    EXPECT_EQ(f.Server->Player(42).Name, "late");
}

TEST(Requests, DisconnectFreesTheSlotAndJoinStartsItClean) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001);
    a.Ask("JOIN Anna");
    b.Ask("JOIN Bert");
    a.Ask("START");
    ASSERT_EQ(a.Ask("SHOT 100 0"), "00 OK");
    // Sets Anna's ball moving, so that she leaves in mid-roll.
    f.Server->MoveBalls();
    a.Drop();
    EXPECT_EQ(b.Ask("GETPLAYERS"), "04 Bert");
    // One entry only: Bert's ball, still on the tee because he never shot. Anna's rolling ball is
    // gone from the list.
    EXPECT_EQ(b.Ask("GETPOSITIONS"), "05 12,7");
}

TEST(Requests, ShotArguments) {
    // Arg is what follows "SHOT ". X and Y matter only where Ok is true. The limit of 10000 is
    // inclusive and holds for each number by itself, in both directions.
    struct TCase {
        std::string Arg;
        bool Ok;
        double X, Y;
    } cases[] = {
        {"50 -30", true, 50, -30},
        {"-0 0", true, 0, 0},
        {"1.5 2.25", true, 1.5, 2.25},
        {"10000 -10000", true, 1e4, -1e4},
        {"10000.5 0", false, 0, 0},
        {"0 -10001", false, 0, 0},
        {"1,5 2", false, 0, 0},
        {"50", false, 0, 0},
        {"50 ", false, 0, 0},
        {" 50", false, 0, 0},
        {"50  30", false, 0, 0},
        {"1 2 3", false, 0, 0},
        {"a b", false, 0, 0},
        {"inf 0", false, 0, 0},
        {"nan 0", false, 0, 0},
        {"0 -inf", false, 0, 0},
        {"0 NaN", false, 0, 0},
        {"infinity 0", false, 0, 0},
        {"1e308 0", false, 0, 0},
        {"1" + std::string(308, '0') + " 0", false, 0, 0}, // 1e308 spelled out: finite, far too big
        {"0 -1" + std::string(309, '0'), false, 0, 0},     // beyond the largest double
        {"1e3 0", false, 0, 0},
        {"+5 0", false, 0, 0},
        {"0x10 0", false, 0, 0},
        {"", false, 0, 0},
        {"5\t0", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseShot(c.Arg);
        EXPECT_EQ(parsed.has_value(), c.Ok) << '"' << c.Arg << '"';
        // Both conditions are needed: parsed guards the dereference, and c.Ok skips the
        // placeholder zeros of a case that should have been refused.
        if (parsed && c.Ok) {
            // Exact comparison works because 1.5 and 2.25 have exact binary values, and "-0"
            // passes because negative zero equals zero.
            EXPECT_EQ(parsed->X, c.X) << c.Arg;
            EXPECT_EQ(parsed->Y, c.Y) << c.Arg;
        }
    }
}

TEST(Requests, UnreadableShotKeepsTheRightToShoot) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    a.Ask("JOIN Anna");
    a.Ask("START");
    // The place before any shot, as the server tells it; every refused line must leave this reply
    // unchanged.
    const std::string tee = a.Ask("GETPOSITIONS");
    // Numbers that are no numbers never reach the motion step.
    for (const std::string& line : std::vector<std::string>{
             "SHOT", "SHOT 5", "SHOT 5 x", "SHOT 1e9 0", "SHOT 1 2 3", "SHOT nan 0", "SHOT 0 inf",
             "SHOT -inf nan", "SHOT 1e308 0", "SHOT 1" + std::string(308, '0') + " 1"}) {
        // The same answer as for a ball still rolling, so only the CANSHOOT after it shows that
        // the player has not lost the turn. The loop uses one server, so any damage would carry
        // over into the next line.
        EXPECT_EQ(a.Ask(line), "53 BALL-IN-ACTION") << line; // exactly one reply
        EXPECT_EQ(a.Ask("CANSHOOT"), "06 YES") << line;
        // A bad velocity would reach the position only in a motion step, so one has to run before
        // the place is compared.
        f.Server->MoveBalls();
        EXPECT_EQ(f.Server->Player(1).Speed, 0.0) << line;
        EXPECT_EQ(a.Ask("GETPOSITIONS"), tee) << line;
    }
    EXPECT_EQ(a.Ask("GETSHOTS"), "07 0");
}

TEST(Requests, ShotTooWeakToRollLeavesTheShotWithThePlayer) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000);
    a.Ask("JOIN Anna");
    a.Ask("START");
    // Scaled by a tenth, "1 1" gives a speed of about 0.14, which is too little to roll. The
    // request is still answered with OK, but the speed stays at exactly 0 instead of keeping the
    // small value.
    for (const char* line : {"SHOT 0 0", "SHOT 1 1", "SHOT -1 1"}) {
        EXPECT_EQ(a.Ask(line), "00 OK") << line;
        EXPECT_EQ(a.Ask("CANSHOOT"), "06 YES") << line;
        EXPECT_EQ(f.Server->Player(1).Speed, 0.0) << line;
    }
    // None of the three weak shots counted as a stroke.
    EXPECT_EQ(a.Ask("GETSHOTS"), "07 0");
    EXPECT_EQ(a.Ask("SHOT 3 0"), "00 OK"); // 0.3 rolls
    EXPECT_EQ(a.Ask("CANSHOOT"), "55 NO");
    EXPECT_EQ(a.Ask("GETSHOTS"), "07 1");
}

TEST(Requests, ListsWalkTheSameSlotsInOrder) {
    TServerFixture f(false);
    TLine a(*f.Server, 1000), b(*f.Server, 1001), c(*f.Server, 1002);
    a.Ask("JOIN Anna");
    b.Ask("JOIN Bert");
    c.Ask("JOIN Cleo");
    // Leaves a gap at slot 2, between two seated players.
    b.Drop();
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Anna Cleo");
    // Lists skip the gap instead of holding an empty entry. Cleo is now second in each list but
    // keeps the lime of slot 3.
    EXPECT_EQ(a.Ask("GETCOLORS"), "03 clBlue clLime");
    EXPECT_EQ(a.Ask("GETPOSITIONS"), "05 12,7 12,7");
    EXPECT_EQ(a.Ask("GETSHOTS"), "07 0 0");
    TLine d(*f.Server, 1003);
    // Slots 2 and 4 are both free, and the lower one is taken, with its yellow.
    EXPECT_EQ(d.Ask("JOIN Dora"), "01 clYellow test.bmp");
    // The order is that of the slots and not of arrival: Dora came last but stands before Cleo.
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Anna Dora Cleo");
}

} // namespace
