/*
 * Checks the text form of a table's state and the token hashes stored in it. A full sample must
 * survive encoding and decoding, and malformed text must be refused with an error that names the
 * kind of line at fault. The text opens with a version line and a hole line, followed by player
 * lines starting with p and card lines starting with c.
 */
#include "U_Tischstand.h"

#include <gtest/gtest.h>

namespace {

// The values are picked to be hard to write as text: 0.1 + 0.2 needs 17 significant digits to read
// back exactly, and a name holds a comma, which also separates strokes on card lines, and a byte
// that is not UTF-8. Each card has three entries to match Holes, and "Gone" has a card without
// being among the players.
TTischstand Sample() {
    TTischstand s;
    s.Hole = 2;
    s.Phase = TTischstand::TPhase::Playing;
    s.Holes = 3;
    s.Digest = std::string(64, 'a');
    s.Set = "Platz am See";
    s.Players.push_back({1, "J\xF6rg,", 0.1 + 0.2, 123.456789012345, 4, true, false, false, false, 0,
                         TokenHash("secret"), "192.0.2.1"});
    s.Players.push_back({7, "Anna", 10, 20, 11, false, false, true, true, 65432, "", "2001:db8::1%eth0"});
    s.Players.push_back({100, "Bert", -0.0, 1e-300, 0, false, true, false, false, 0, "", ""});
    s.Cards.push_back({"J\xF6rg,", {3, 5, -1}, {false, true, false}});
    s.Cards.push_back({"Gone", {4, -1, -1}, {false, false, false}});
    return s;
}

TEST(TableState, ReadsBackWhatItWrote) {
    const TTischstand s = Sample();
    const std::string text = s.Encode();
    std::string error;
    const auto back = TTischstand::Decode(text, error);
    ASSERT_TRUE(back) << error << "\n" << text;
    EXPECT_EQ(*back, s);
    // Encoding again can show a difference that comparing doubles hides, since -0.0 == 0.0.
    EXPECT_EQ(back->Encode(), text);
    EXPECT_EQ(text.find("secret"), std::string::npos) << "never the token itself";
}

TEST(TableState, RefusesWhatNoServerWrites) {
    // This head is valid by itself with two holes, so a line added to it is what causes the error.
    // Holes count from 0, which makes hole 2 of 2 one too far.
    const std::string head = "putt-tisch 1\nhole 0 P 2 - Platz\n";
    const std::string player = "p 1 10 20 0 s 0 - - Anna\n";
    const std::pair<std::string, const char*> cases[] = {
        {"", "Bahnzeile fehlt"},
        {"putt-tisch 2\n", "Version"},
        {"putt-tisch 1\n" + player, "Bahnzeile fehlt"},
        {head + "hole 0 P 2 - x\n", "Bahnzeile"},
        {"putt-tisch 1\nhole 2 P 2 - Platz\n", "Bahnzeile"}, // hole past the set
        {"putt-tisch 1\nhole 0 X 2 - Platz\n", "Bahnzeile"},
        {"putt-tisch 1\nhole 0 P 37 - Platz\n", "Bahnzeile"},
        {"putt-tisch 1\nhole 0 P 2 abc Platz\n", "Bahnzeile"},
        {head + "p 1 10 20 0 s 0 - - Anna", "Zeilenende"},
        {head + "p 0 10 20 0 s 0 - - Anna\n", "Spieler"},
        {head + "p 101 10 20 0 s 0 - - Anna\n", "Spieler"},
        {head + "p 1 nan 20 0 s 0 - - Anna\n", "Spieler"},
        {head + "p 1 1e7 20 0 s 0 - - Anna\n", "Spieler"},
        {head + "p 1 10 20 -1 s 0 - - Anna\n", "Spieler"},
        {head + "p 1 10 20 0 ss 0 - - Anna\n", "Spieler"},
        {head + "p 1 10 20 0 x 0 - - Anna\n", "Spieler"},
        {head + "p 1 10 20 0 s 0 - - An na\n", "Spieler"},
        {head + "p 1 10 20 0 s 0 - - ---\n", "Spieler"},
        {head + "p 1 10 20 0 s 0 " + std::string(63, 'a') + " - Anna\n", "Spieler"},
        {head + "p 1 10 20 0 s 0 - a;b Anna\n", "Spieler"},
        {head + "c 3 Anna\n", "Karte"}, // one hole of two
        {head + "c 3,m- Anna\n", "Karte"},
        {head + "c 3,-2 Anna\n", "Karte"},
        {head + "x\n", "unbekannte Zeile"},
    };
    for (const auto& [text, says] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(TTischstand::Decode(text, error));
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

TEST(TableState, TokenIsKnownByItsHashOnly) {
    const std::string token = "Ab3dEf7hIj9kLm1nOp5q";
    const std::string hash = TokenHash(token);
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_TRUE(TokenMatches(token, hash));
    // Changes the first, a middle and the last character in turn (0, 10 and 19), so a comparison
    // of only part of the token would be caught. Using y where x already stands ensures a real
    // change.
    for (std::size_t i : {std::size_t(0), token.size() / 2, token.size() - 1}) {
        std::string other = token;
        other[i] = other[i] == 'x' ? 'y' : 'x';
        EXPECT_FALSE(TokenMatches(other, hash)) << i;
    }
    EXPECT_FALSE(TokenMatches(token, hash.substr(0, 63)));
    // Players without a token carry an empty hash, as Anna does in the sample, and it must not
    // match a token.
    EXPECT_FALSE(TokenMatches(token, ""));
}

} // namespace
