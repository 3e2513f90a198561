/*
 * Pins down two text parsers that return an optional: well-formed text gives a value, while a
 * single malformed entry leaves no value at all.
 */
#include "U_Rangliste.h"

#include <gtest/gtest.h>

namespace {

TEST(Rangliste, ReadsABoardWithCommasInNames) {
    // A name may hold commas, so only the outer ones separate fields: "2,J,o\xF6,31,2027-01-04"
    // gives 2, "J,o\xF6", 31 and the date.
    const auto board =
        Rangliste::ParseBoard("1,Anna,30,2027-01-03 2,J,o\xF6,31,2027-01-04 2,Bert,31,2026-12-31");
    ASSERT_TRUE(board);
    const std::vector<TRangPlatz> expected{
        {1, "Anna", 30, "2027-01-03"}, {2, "J,o\xF6", 31, "2027-01-04"}, {2, "Bert", 31, "2026-12-31"}};
    EXPECT_EQ(*board, expected);
    // Empty text is a board without entries, distinct from the empty optional of a failed parse.
    EXPECT_EQ(Rangliste::ParseBoard(""), std::optional<std::vector<TRangPlatz>>(std::vector<TRangPlatz>{}));
}

TEST(Rangliste, AnEntryOutOfFormIsNoBoard) {
    // Among these, 99999999999 exceeds a 32-bit int.
    for (const char* rest : {"1,Anna,30", "0,Anna,30,2027-01-03", "x,Anna,30,2027-01-03", "1,,30,2027-01-03",
                             "1,Anna,-1,2027-01-03", "1,Anna,30,2027-1-03", "1,Anna,30,2027-01-03x",
                             "1,Anna,30,2027-01-03  2,Bert,31,2027-01-03", "1,An\x01na,30,2027-01-03",
                             "1,Anna,99999999999,2027-01-03"}) {
        SCOPED_TRACE(rest);
        EXPECT_FALSE(Rangliste::ParseBoard(rest));
    }
}

TEST(Rangliste, StatusIsKeyValuePairs) {
    const auto status = Rangliste::ParseStatus("tables=2 players=5 database=ok later=");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->at("players"), "5");
    EXPECT_EQ(status->at("later"), "");
    // An empty value passes above; a missing "=", empty key, repeated key or double space does
    // not.
    for (const char* rest : {"tables", "=1", "a=1 a=2", "a=1  b=2"})
        EXPECT_FALSE(Rangliste::ParseStatus(rest)) << rest;
}

} // namespace
