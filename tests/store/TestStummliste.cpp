// The mutes file: what a server writes reads back, anything else is skipped.
#include "U_Stummliste.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A line has four fields split by tabs: scope, address, time and who. The scope may be empty, and
// who may hold spaces and UTF-8 bytes, but no tab.
TEST(MutesFile, ReadsBackWhatItWroteAndSkipsTheRest) {
    const std::vector<TStumm> mutes{{"", "192.0.2.9", 0, "Admin 127.0.0.1:4000", 0},
                                    {"abends", "2001:db8:0:1::", 1767225600000, "Tischgr\xc3\xbcnder x", 0}};
    EXPECT_EQ(Stummliste::Decode(Stummliste::Encode(mutes)), mutes);
    const struct {
        const char* What;
        std::string Line;
    } refused[] = {
        {"three fields", "\t192.0.2.9\t0"},
        {"no address", "\t\t0\tw"},
        {"a scope that is no table name", "a b\t192.0.2.9\t0\tw"},
        {"an address with a space", "\t192.0.2.9 x\t0\tw"},
        {"a time before 1970", "\t192.0.2.9\t-1\tw"},
        {"a time that is no number", "\t192.0.2.9\tbald\tw"},
        {"a tab in who", "\t192.0.2.9\t0\tw\tx"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.What);
        int skipped = 0;
        // A good line follows each bad one, so this shows that a refused line costs only itself
        // and is counted once. The bad line ends in CRLF and the good one in LF.
        EXPECT_EQ(Stummliste::Decode(r.Line + "\r\n\t192.0.2.1\t5\tw\n", &skipped),
                  (std::vector<TStumm>{{"", "192.0.2.1", 5, "w", 0}}));
        EXPECT_EQ(skipped, 1);
    }
}

TEST(MutesFile, AMissingFileIsNoMuteAndASaveReplacesTheFile) {
    QTemporaryDir dir;
    // The folder zustand does not exist yet, so the first Save has to create it.
    const std::string path = dir.filePath("zustand/stumm.txt").toStdString();
    // Starts with an entry so that the check below proves Load clears the list even when there is
    // no file to read.
    std::vector<TStumm> read{{"", "x", 0, "", 0}};
    EXPECT_TRUE(Stummliste::Load(path, read));
    EXPECT_TRUE(read.empty());
    const std::vector<TStumm> mutes{{"", "192.0.2.9", 0, "w", 0}};
    std::string why;
    ASSERT_TRUE(Stummliste::Save(path, mutes, why)) << why;
    ASSERT_TRUE(Stummliste::Save(path, mutes, why)) << why; // over the old one
    EXPECT_TRUE(Stummliste::Load(path, read));
    EXPECT_EQ(read, mutes);
    EXPECT_FALSE(Stummliste::Save(path + "/unter", mutes, why)); // under a file: no folder
    EXPECT_FALSE(why.empty());
}

} // namespace
