// The session rolls the balls itself (PUSHSHOTS) against the real server, with
// the window's options (shots asked for by default, the hole fetched from
// the server): every rest it takes is where its own steps had put the ball,
// on every shipped hole, and the drawn ball ends there too.
#include "TestCourse.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Sitzung.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

bool SameBits(double A, double B) {
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// Shots a hole; PUTT_SHOTS asks for more (the figure takes 1000).
int ShotsPerHole() {
    const char* wanted = std::getenv("PUTT_SHOTS");
    return wanted ? std::atoi(wanted) : 60;
}

TEST(Kugeln, RestsOnEveryShippedHoleAreTheServers) {
    const QDir dir(PUTT_COURSES_DIR "/platz");
    std::mt19937_64 random(32);
    for (const QString& hole : dir.entryList({"*.bmp"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(hole.toStdString());
        TServerFixture::TOptions options;
        options.CourseFile = dir.filePath(hole);
        options.Rules = {0, 0}; // no stroke limit, no shot clock: every shot rolls from where it lay
        TServerFixture s(options);
        std::int64_t now = 1000;
        QTemporaryDir cache;
        TSitzung::TOptions so;
        so.CourseCacheDir = cache.path().toStdString();
        ASSERT_TRUE(so.RollBalls) << "the window asks for shots";
        TSitzung session(
            so,
            [](const std::string& Host, std::uint16_t Port) {
                return std::make_unique<TPuttpartie>(Host, Port);
            },
            [&now] { return now; });
        session.Connect("127.0.0.1:" + std::to_string(s.Port()));
        ASSERT_TRUE(WaitUntil([&] { return session.Game() && session.Game()->IsConnected(); }));
        session.Join("Anna");
        ASSERT_TRUE(WaitUntil([&] {
            session.OnTick();
            return session.GetPhase() == TSitzung::TPhase::WaitingRoom && session.Game()->GetRollsBalls() &&
                   session.Game()->GetCourseLoaded();
        }));
        session.Start();
        int shots = 0;
        for (int i = 0; i < 4 * ShotsPerHole() && shots < ShotsPerHole(); ++i) {
            if (!WaitUntil([&] {
                    s.Server->MoveBalls(); // lists go out with the steps
                    now += 50;
                    session.OnTick();
                    return session.MayShoot() || session.RoundOver();
                }))
                FAIL() << "no shot " << i;
            if (!session.MayShoot()) {
                session.NextRound(); // holed: the hole again
                ASSERT_TRUE(WaitUntil([&] { return s.Server->Phase() == TPuttzentrale::TPhase::Playing; }));
                continue;
            }
            const double angle = double(random() % 3600) / 3600.0 * 6.283185307179586;
            const double strength = 3.0 + double(random() % 190);
            const std::uint64_t rests = session.Game()->GetBallLauf().Rests();
            ASSERT_TRUE(session.Shoot({strength * std::cos(angle), strength * std::sin(angle)}));
            ASSERT_TRUE(WaitUntil([&] { return session.Game()->GetShotsTaken() > std::uint64_t(shots); }));
            ++shots;
            // The server rolls it to rest; the session's clock moves on with it.
            for (int step = 0; step < 400 && s.Server->Player(1).Rolling(); ++step) {
                s.Server->MoveBalls();
                now += 50;
                session.OnTick();
            }
            ASSERT_FALSE(s.Server->Player(1).Rolling());
            // The server's next step sends what waits (its lines leave every second step).
            s.Server->MoveBalls();
            now += 50;
            ASSERT_TRUE(WaitUntil([&] {
                now += 10;
                session.OnTick();
                return session.Game()->GetBallLauf().Rests() > rests;
            }));
            const TBallPos own = session.Game()->GetOwnPos();
            const TBallPos server = s.Server->Player(1).Pos;
            ASSERT_TRUE(SameBits(own.X, server.X) && SameBits(own.Y, server.Y))
                << own.X << "," << own.Y << " against " << server.X << "," << server.Y;
            // Played out (a few steps behind the lines), the drawn ball lies there as well.
            const TTisch drawn = session.TableAt(double(now + 10 * TSchrittuhr::StepMs));
            ASSERT_EQ(drawn.Own, 0);
            const TBallPos shown = drawn.Players[0].Pos;
            ASSERT_TRUE(SameBits(shown.X, server.X) && SameBits(shown.Y, server.Y))
                << "drawn at " << shown.X << "," << shown.Y << " against " << server.X << "," << server.Y;
        }
        EXPECT_EQ(shots, ShotsPerHole());
        EXPECT_EQ(session.Game()->GetBallLauf().Differences(), 0u);
        EXPECT_GE(session.Game()->GetBallLauf().Rests(), std::uint64_t(shots));
        std::printf("%s: %d shots, %llu rests, %llu differences\n", hole.toStdString().c_str(), shots,
                    static_cast<unsigned long long>(session.Game()->GetBallLauf().Rests()),
                    static_cast<unsigned long long>(session.Game()->GetBallLauf().Differences()));
    }
}

} // namespace
