// The game server as fault tests meet it: listening on a free loopback port,
// on the steady clock, its log keeping only errors and the transport's
// notices; and the check that the table holds exactly the players still there.
#pragma once

#include "TestServer.h"

#include <QImage>

#include <set>
#include <string>

// A 60 x 40 course with a wall frame and the start at (10, 10).
QImage FaultCourse();

struct TFaultServer : TServerFixture {
    explicit TFaultServer(const TServer::TLimits& Limits = {});
    // Peer ids of the occupied slots.
    std::multiset<std::string> OccupiedIds() const;
};

// The table holds exactly the players of Ids, and a new connection is answered
// at once.
void ExpectTableAndAnswers(TFaultServer& F, const std::multiset<std::string>& Ids);
