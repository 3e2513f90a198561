// The load generator's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TLoadOptions {
    enum class TMode {
        Players,   // the game client's own pattern
        Poll,      // fixed request lines every tick, for any line-based server
        Saturate,  // one request after another, as fast as the replies come
        Subscribe, // game players that subscribe and shoot when the pushed table lets them
        Publish,   // connection 0 publishes every tick, the others subscribe (a publish-subscribe server)
    };

    TMode Mode = TMode::Players;
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 3000;
    int Connections = 100;
    double Duration = 10.0; // seconds of measurement, after every connection is ready
    // Players and poll mode: the lines of one tick, in order.
    std::vector<std::string> TickRequests = {"CANSHOOT", "GETPOSITIONS", "GETSHOTS"};
    int MinTickMs = 20; // every connection draws its tick once, like the client
    int MaxTickMs = 39;
    // Players and poll mode: 0 sends one request after the other, each after
    // the reply to the last; N > 0 writes each tick's lines at once, every
    // tick on time, with at most N ticks unanswered (the client keeps 12).
    int Pipeline = 0;
    bool Shoot = true;                  // players: SHOT whenever CANSHOOT said yes
    bool RollBalls = false;             // subscribe: PUSHSHOTS after SUBSCRIBE
    bool Together = false;              // subscribe: shoot only while no ball of the table rolls
    std::string Request = "ISFINISHED"; // saturate
    std::optional<std::string> Expect;  // poll and saturate: the only right reply
    bool Join = false;                  // saturate: HELLO and JOIN before the requests
    std::string NickPrefix = "Last";
    double LateMs = 1000.0;     // a reply later than this counts as late
    double SetupSeconds = 20.0; // connecting and joining must be done by then
    int Threads = 1;            // connections are spread over this many threads
    int WatchPid = 0;           // a process whose CPU time and memory are reported
    std::uint64_t Seed = 0;     // 0: from the clock
    int PublishBytes = 1500;    // publish: the payload of each message
    std::string Channel = "tisch";
    // Subscribe mode: connection i plays at table i mod Tables; table 0 is the
    // server's default one, the others are made by NEWTABLE ("Last2", ...).
    int Tables = 1;
    // Subscribe mode: every connection at this table instead (made by the
    // first to come); empty or "main": the default one.
    std::string Table;
};

// The options of Args (without the program name); none and a German message
// in Error when they do not read.
std::optional<TLoadOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error);

// The usage text.
const char* Usage();
