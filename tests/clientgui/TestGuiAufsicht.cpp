// Moderation end to end: windows against the real server and an admin
// connection; what a muted, a kicked and a banned player are told.
#include "ClientWindow.h"
#include "TestNet.h"
#include "TestServer.h"
#include "TestWait.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool ChatHas(TWindow& W, const std::string& Name, const std::string& Text) {
    const auto& lines = W.Form.Session().ChatLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& L) { return L.Name == Name && L.Text == Text; });
}

// Matches the whole message exactly, at whatever position it was recorded; how many messages came
// is checked separately at the end of the test.
bool Told(const TWindow& W, const QString& Message) {
    return std::find(W.Messages.begin(), W.Messages.end(), Message) != W.Messages.end();
}

} // namespace

TEST(GuiAufsicht, MutedKickedAndBannedPlayersAreTold) {
    QTemporaryDir keep;
    const QString secret = keep.filePath("admin");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Aufsicht-7\n");
    // Closing flushes the password to disk before the server fixture below is given the file's
    // path. The file's line break is not part of the password: ADMIN is accepted without it.
    file.close();
    TServerFixture::TOptions options = TServerFixture::Running();
    options.Access.AdminPasswordFile = secret.toStdString();
    TServerFixture s{options};
    TWindow anna(s.Port(), s.Dir.path().toStdString()), bea(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    bea.Join("Bea");
    // Both names must be listed first, since the admin commands below address players by name.
    ASSERT_TRUE(WaitUntil([&] { return anna.Form.M_Players->toPlainText() == "Anna\nBea"; }));
    // The admin connects from another loopback address, so the ban below leaves it be.
    TTestConnection admin(s.Port(), "127.0.0.1", "127.0.0.9");
    ASSERT_EQ(admin.Ask("ADMIN Aufsicht-7"), "00 OK");

    ASSERT_EQ(admin.Ask("MUTE Bea"), "00 OK");
    // Sending succeeds even though Bea is muted; the refusal comes back as a chat line with an
    // empty sender name.
    ASSERT_TRUE(bea.Form.Session().Chat(QStringLiteral("Hallo")));
    EXPECT_TRUE(WaitUntil([&] {
        return ChatHas(bea, "", "Du bist stummgeschaltet: der Server gibt deine Nachrichten nicht weiter.");
    }));
    // This line also serves as a marker: Bea's notice shows that her "Hallo" was already handled,
    // so a forwarded copy would reach Anna before this text. The negative check below therefore
    // needs no fixed wait.
    ASSERT_EQ(admin.Ask("SAY Gleich gibt es Kuchen"), "00 OK");
    EXPECT_TRUE(WaitUntil([&] { return ChatHas(anna, "*Server*", "Gleich gibt es Kuchen"); }));
    EXPECT_FALSE(ChatHas(anna, "Bea", "Hallo"));

    // The first word after KICK is the player, the rest the reason, which Anna sees after the
    // colon. Bea's ban gives none, so her message ends in a full stop.
    ASSERT_EQ(admin.Ask("KICK Anna Bitte fair bleiben"), "00 OK");
    EXPECT_TRUE(
        WaitUntil([&] { return Told(anna, "Du wurdest vom Server hinausgeworfen: Bitte fair bleiben"); }));
    EXPECT_TRUE(WaitUntil([&] { return s.Server->FindByName("Anna") == TPuttzentrale::NoSlot; }));

    ASSERT_EQ(admin.Ask("BAN Bea 5"), "00 OK");
    EXPECT_TRUE(WaitUntil([&] { return Told(bea, "Du wurdest vom Server hinausgeworfen."); }));
    // Carl is a new name from the address Bea used, so his refusal shows that the ban holds for
    // the address, not the nickname.
    TWindow carl(s.Port(), s.Dir.path().toStdString());
    carl.Join("Carl");
    EXPECT_TRUE(WaitUntil([&] {
        return Told(carl,
                    "Der Server hat dich gesperrt: von dieser Adresse kann zurzeit niemand mitspielen.");
    }));
    // The connection's end after the notice is not told a second time.
    QTest::qWait(TPuttzentrale::CloseDelayMs + 300);
    EXPECT_EQ(anna.Messages.size(), 1u);
    // The mute notice does not count here, as it went to the chat lines.
    EXPECT_EQ(bea.Messages.size(), 1u);
    EXPECT_EQ(carl.Messages.size(), 1u);
}
