// The one nickname rule both programs apply.
#include "U_Namen.h"
#include "U_Text.h"

#include <gtest/gtest.h>

using Protokoll::CheckNickname;
using Protokoll::TNicknameCheck;

namespace {

TEST(Namen, NicknameRule) {
    struct TCase {
        std::string Name;
        TNicknameCheck Result;
    } cases[] = {
        {"Anna", TNicknameCheck::Ok},
        {std::string(20, 'x'), TNicknameCheck::Ok},
        {std::string(21, 'x'), TNicknameCheck::TooLong},
        {"", TNicknameCheck::Empty},
        {"a b", TNicknameCheck::Space},
        {"---", TNicknameCheck::Reserved},
        {"----", TNicknameCheck::Ok},
        {"a\r", TNicknameCheck::BadByte},
        {std::string("a\0b", 3), TNicknameCheck::BadByte},
        {"a\x1f", TNicknameCheck::BadByte},
        {"a\x7f", TNicknameCheck::BadByte},
        {"J\xf6rg", TNicknameCheck::Ok}, // Latin-1: one byte a letter
        {"\xff", TNicknameCheck::Ok},
        {"Anna\xa0", TNicknameCheck::Space}, // a no-break space passes for a space
        {"\xa0", TNicknameCheck::Space},
        {"An\xadna", TNicknameCheck::BadByte}, // a soft hyphen shows as nothing: "Anna" twice
        {"Da\x80", TNicknameCheck::BadByte},   // C1 control bytes: invisible, and never pushed
        {"\x9f", TNicknameCheck::BadByte},
        {"\xac\xae", TNicknameCheck::Ok}, // their neighbours are plain letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(CheckNickname(c.Name)), int(c.Result)) << testing::PrintToString(c.Name);
}

// One character without a Latin-1 byte makes ToWire refuse the whole text: "Max" before the emoji
// is not returned as a shortened result.
TEST(Namen, Latin1BothWays) {
    EXPECT_EQ(Protokoll::ToWire(QString::fromUtf8("Jörg")), std::optional<std::string>("J\xf6rg"));
    EXPECT_EQ(Protokoll::FromWire("J\xf6rg"), QString::fromUtf8("Jörg"));
    EXPECT_EQ(Protokoll::ToWire(QString::fromUtf8("Max\U0001F600")), std::nullopt)
        << "an emoji is no Latin-1";
    EXPECT_EQ(Protokoll::ToWire(QString::fromUtf8("\u20ac")), std::nullopt) << "nor is the euro sign";
}

} // namespace
