// Downloads of the set's holes. Each hole's zlib stream is cut into chunks
// and encoded once, when the set is loaded, and shared by every download:
// a chunk request costs one copy into the reply, and what the server holds
// ready for downloads is the encoded set, however many clients fetch it.
// The transport's cap on a peer's unsent replies paces each download, and a
// budget over all of them keeps downloads from starving the players: beyond
// RateBytes a second (with Burst at once) a chunk request gets "58 BUSY"
// and the client asks again a little later.
#pragma once

#include "U_Kurssatz.h"

#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

class TKursdienst {
public:
    static constexpr std::int64_t RateBytes = 16LL << 20;
    static constexpr std::int64_t Burst = 256LL << 10;

    explicit TKursdienst(const TKurssatz& Set);

    // GETCOURSE's reply for the set's hole Index.
    void Describe(int Index, std::string& Reply) const;
    // GETCHUNK's reply to Arg ("<digest> <n>") at clock time NowMs.
    void Chunk(std::string_view Arg, std::string& Reply, std::int64_t NowMs);

    // Bytes of encoded chunks held ready.
    std::size_t HeldBytes() const;

private:
    struct THole {
        const TBahn* Hole;
        std::vector<std::string> Chunks; // base64
    };
    std::vector<THole> FHoles;
    double FTokens = double(Burst); // bytes that may go out now
    std::int64_t FFilledAt = 0;     // clock time of the last refill
};
