// Numbers and reply codes as both programs read them.
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <gtest/gtest.h>

namespace {

// Checks how numbers and reply codes are read from text, how positions are written, and which chat
// texts pass. The readers take the whole text or nothing: a sign "+", a space or a value one above
// the 32-bit maximum gives nullopt. A reply code needs two digits, so "04" is 4 but "4" is no
// code.
TEST(Zahlen, WholeNumbersAndReplyCodes) {
    struct TWhole {
        std::string Text;
        std::optional<std::int32_t> Value;
    } wholes[] = {
        {"0", 0},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
        {"1.0", std::nullopt},
    };
    for (const auto& c : wholes)
        EXPECT_EQ(Protokoll::ReadWhole(c.Text), c.Value) << c.Text;

    struct TCode {
        std::string Line;
        std::optional<int> Code;
    } codes[] = {
        {"00 OK", 0},
        {"55 NO", 55},
        {"04", 4},
        {"4", std::nullopt},
        {"+1 x", std::nullopt},
        {" 01", std::nullopt},
        {"ERROR-1.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : codes)
        EXPECT_EQ(Protokoll::ReplyCode(c.Line), c.Code) << c.Line;
}

// Pushed positions: two decimals, rounded, read back by the client's reader.
TEST(Zahlen, PositionsInCents) {
    // 0.125 is exact in binary, so its tie shows rounding away from zero. A negative value that
    // rounds to zero loses its minus sign, 1e20 is written without decimals, and NaN becomes "0".
    struct TCase {
        double Value;
        std::string Text;
    } cases[] = {
        {0.0, "0.00"},       {12.5, "12.50"},    {0.004, "0.00"},
        {0.125, "0.13"},     {99.999, "100.00"}, {-0.25, "-0.25"},
        {-0.001, "0.00"},    {319.07, "319.07"}, {1e20, "100000000000000000000"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) {
        // The leading "x" proves that AppendCents adds to the string and does not overwrite it.
        std::string out = "x";
        Protokoll::AppendCents(out, c.Value);
        EXPECT_EQ(out, "x" + c.Text) << c.Value;
        EXPECT_TRUE(Protokoll::ReadDecimal(c.Text)) << c.Text;
    }
}

TEST(Zahlen, ChatRule) {
    using Protokoll::TChatCheck;
    // Unlike nicknames, chat may contain spaces, but it refuses the bytes 0x85 and 0x9f; 0xa0,
    // just above, passes again.
    struct TCase {
        std::string Text;
        TChatCheck Result;
    } cases[] = {
        {"Hallo zusammen!", TChatCheck::Ok},
        {std::string(200, 'x'), TChatCheck::Ok},
        {std::string(201, 'x'), TChatCheck::TooLong},
        {"", TChatCheck::Empty},
        {"J\xf6rg sagt \xbbgut\xab", TChatCheck::Ok},
        {"a\tb", TChatCheck::BadByte},
        {"a\x7f", TChatCheck::BadByte},
        {"a\x85", TChatCheck::BadByte}, // C1: a line end in some terminals
        {"a\x9f", TChatCheck::BadByte},
        {"\xa0", TChatCheck::Ok},
        {std::string("a\0b", 3), TChatCheck::BadByte},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Protokoll::CheckChat(c.Text), c.Result) << c.Text;
}

} // namespace
