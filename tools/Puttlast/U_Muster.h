// What one connection of the load generator sends and which replies it
// accepts. A session never touches a socket: the run loop asks it for the
// next request line and hands it every reply.
#pragma once

#include "U_Optionen.h"

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

class TSession {
public:
    virtual ~TSession() = default;
    // The next request line (without CR LF), valid until the next call; none:
    // nothing more until the next tick.
    virtual std::optional<std::string_view> Next() = 0;
    // Judges the reply to the request that Next gave last; false and a
    // complaint for the report when it is wrong.
    virtual bool Check(std::string_view Reply, std::string& Complaint) = 0;
    // A tick begins; called only when Ticking() holds and Next gave none.
    virtual void Tick() {}
    // Whether the connection waits for ticks between its requests.
    virtual bool Ticking() const = 0;
    // Done with connecting and joining: measurement may begin.
    virtual bool Ready() const = 0;
    // A line the server sent unasked: true when it was one (it answers no
    // request); false hands it to Check as the reply it is.
    virtual bool Pushed(std::string_view Line) {
        (void)Line;
        return false;
    }
    // The table whose steps this connection times (the first subscriber of
    // each), -1 for none.
    virtual int TimesTable() const { return -1; }
};

// The session of connection Index (0 to Connections - 1). Random must outlive it.
std::unique_ptr<TSession> MakeSession(const TLoadOptions& Options, int Index, std::mt19937_64& Random);
