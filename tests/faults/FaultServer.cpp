/*
 * Starts the server on a small bordered course with a caller's limits, and compares the ids in its
 * occupied slots with those a test expects.
 */
#include "FaultServer.h"

#include "TestNet.h"

QImage FaultCourse() {
    return BorderedCourse(60, 40, qRgb(90, 60, 30), qRgb(0, 150, 0), {10, 10});
}

namespace {

TServerFixture::TOptions FaultOptions(const TServer::TLimits& Limits) {
    TServerFixture::TOptions options;
    options.Course = FaultCourse();
    options.RealClock = true;
    options.Limits = Limits;
    options.LogKeeps = [](std::string_view Line) {
        for (std::string_view kept : {"Fehler bei ", "Keine Deskriptoren", "Wieder Deskriptoren"})
            if (Line.substr(0, kept.size()) == kept)
                return true;
        return false;
    };
    return options;
}

} // namespace

TFaultServer::TFaultServer(const TServer::TLimits& Limits) : TServerFixture(FaultOptions(Limits)) {}

std::multiset<std::string> TFaultServer::OccupiedIds() const {
    // An id held by two slots is kept twice, so a double entry fails the comparison that a set
    // would pass.
    std::multiset<std::string> ids;
    for (int i = 1; i <= MaxPlayers; ++i)
        if (Server->Player(i).Occupied())
            ids.insert(Server->Player(i).Id);
    return ids;
}

void ExpectTableAndAnswers(TFaultServer& F, const std::multiset<std::string>& Ids) {
    // Departures take effect with a delay, hence the wait; the second comparison prints both sets
    // when they still differ.
    EXPECT_TRUE(WaitUntil([&] { return F.OccupiedIds() == Ids; }, 5000));
    EXPECT_EQ(F.OccupiedIds(), Ids);
    TTestConnection probe(F.Port());
    ASSERT_TRUE(probe.Connected());
    EXPECT_EQ(probe.Ask("GETMAP", 2000), "02 test.bmp");
}
