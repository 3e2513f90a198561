// Rejoin tokens on disk: kept per server and nickname, the user's only,
// taken by the next session, dropped when the server no longer knows them.
#include "TwinSession.h"
#include "U_Platzschein.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Platzschein, KeptPerServerAndNicknameForTheUserOnly) {
    const QTemporaryDir dir;
    const QString file = dir.filePath("sub/Platzscheine.conf");
    const std::string odd = "J\xfcrgen/[x]=1;";
    {
        TPlatzschein store(file);
        EXPECT_EQ(store.Load("127.0.0.1:3000", "Anna"), std::nullopt); // no file yet
        store.Save("127.0.0.1:3000", "Anna", "tokenA");
        store.Save("[::1]:3000", odd, "tokenB");
        store.Save("127.0.0.1:3000", "Anna", "tokenC"); // a newer one replaces it
    }
    TPlatzschein again(file);
    EXPECT_EQ(again.Load("127.0.0.1:3000", "Anna"), std::optional<std::string>("tokenC"));
    EXPECT_EQ(again.Load("[::1]:3000", odd), std::optional<std::string>("tokenB"));
    EXPECT_EQ(again.Load("127.0.0.1:3001", "Anna"), std::nullopt);
    EXPECT_EQ(again.Load("127.0.0.1:3000", "anna"), std::nullopt);
    EXPECT_EQ(QFile(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    again.Forget("127.0.0.1:3000", "Anna");
    EXPECT_EQ(TPlatzschein(file).Load("127.0.0.1:3000", "Anna"), std::nullopt);
    EXPECT_EQ(TPlatzschein(file).Load("[::1]:3000", odd), std::optional<std::string>("tokenB"));
    EXPECT_FALSE(QFile(file).readAll().contains("Anna"));
}

// Rule: a later session joins with the token an earlier one took; a token the
// server no longer knows ("51 INVALID NICKNAME") leaves the disk too, and
// one of another form than a token is never sent.
TEST(Platzschein, ALaterSessionJoinsWithTheKeptToken) {
    const QTemporaryDir dir;
    const QString file = dir.filePath("Platzscheine.conf");
    auto store = std::make_shared<TPlatzschein>(file);
    {
        TTwinSession first(std::make_shared<TMemoryPasswords>(), false, store);
        first.ToWaitingRoom();
    }
    ASSERT_EQ(store->Load("127.0.0.1:3000", "Anna"), std::optional<std::string>(AnnaToken));

    TTwinSession second(std::make_shared<TMemoryPasswords>(), false, std::make_shared<TPlatzschein>(file));
    second.Reply = [](const std::string& l) {
        if (l == "GETTOKEN")
            return std::string("98 UNKNOWN-COMMAND"); // nothing new is kept
        return l == "JOIN Anna " + std::string(AnnaToken) ? std::string("51 INVALID NICKNAME") : AnnaReply(l);
    };
    second.Connect();
    second.Session.Join("Anna");
    for (int i = 0; i < 5; ++i)
        second.Answer();
    EXPECT_EQ(std::count(second.Sent.begin(), second.Sent.end(), "JOIN Anna " + std::string(AnnaToken)), 1);
    EXPECT_EQ(second.Session.GetPhase(), TSitzung::TPhase::WaitingRoom);
    EXPECT_EQ(store->Load("127.0.0.1:3000", "Anna"), std::nullopt);

    store->Save("127.0.0.1:3000", "Anna", "kein Token!");
    TTwinSession fourth(std::make_shared<TMemoryPasswords>(), false, store);
    fourth.Connect();
    fourth.Session.Join("Anna");
    fourth.Answer();
    fourth.Take();
    EXPECT_EQ(fourth.Sent.back(), "JOIN Anna");
}

} // namespace
