// Numbers and reply codes as both programs read them.
#include "U_Zahlen.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
