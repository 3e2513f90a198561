// Downloads of the set's holes. Each hole's zlib stream is cut into chunks
// and encoded once, when the set is loaded, and shared by every download:
// a chunk request costs one copy into the reply, and what the server holds
// ready for downloads is the encoded set, however many clients fetch it.
//
// Players come first. A connection that can wait for its chunk queues it
// (its next lines wait with it), and the queue hands out one chunk at a
// time, after the players' requests of a wake-up and at most RateBytes a
// second (Burst at once): a burst of chunk replies would keep the players'
// replies waiting. Only a full queue answers "58 BUSY", and the client asks
// again a little later. A connection that cannot wait (the in-process
// twin) gets its chunk at once while the budget lasts, else "58 BUSY".
//
// The download that has come furthest goes first (a client asks in order,
// so the chunk's number says how far; ties by arrival), so that downloads
// started together finish one after another rather than all at the end
// (their unpacking and digests then land together too). Every FairEvery-th
// chunk goes to the one that has waited longest instead, so a client that
// keeps asking for high numbers cannot hold up the others for long.
#pragma once

#include "U_Kurssatz.h"

#include <cstdint>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TKursdienst {
public:
    static constexpr std::int64_t RateBytes = 16LL << 20;
    static constexpr std::int64_t Burst = 256LL << 10;
    // Chunk requests waiting at most: one a connection, each about 2 ms at RateBytes.
    static constexpr std::size_t MaxWaiting = 64;
    // With W waiting, the one that has waited longest goes within FairEvery * W chunks.
    static constexpr std::uint64_t FairEvery = 4;

    explicit TKursdienst(const TKurssatz& Set);

    // GETCOURSE's reply for the set's hole Index.
    void Describe(int Index, std::string& Reply) const;

    // GETCHUNK's reply to Arg ("<digest> <n>") at clock time NowMs, at once.
    void Chunk(std::string_view Arg, std::string& Reply, std::int64_t NowMs);
    // The same for a connection that can wait: false with Reply for an
    // error or a full queue; true when the chunk waits in the queue for Peer.
    bool Queue(std::uint64_t Peer, std::string_view Arg, std::string& Reply);
    // The next chunk reply (see above) into Reply when the budget allows it
    // at NowMs, and whose it is; 0 (Reply untouched) when none may go now.
    std::uint64_t Next(std::int64_t NowMs, std::string& Reply);
    // Milliseconds until Next hands out a chunk (0: now), -1 with none waiting.
    std::int64_t WaitMs(std::int64_t NowMs);
    // A connection that went: its waiting chunk goes too.
    void Forget(std::uint64_t Peer);
    std::size_t Waiting() const { return FWaiting.size(); }

    // Bytes of encoded chunks held ready.
    std::size_t HeldBytes() const;
    // The hole (from 0) a chunk request Arg names, and whether it asks for
    // that hole's last chunk; -1 for a request that names none.
    int Names(std::string_view Arg, bool& Last) const;

private:
    struct THole {
        const TBahn* Hole;
        std::vector<std::string> Chunks; // base64
    };
    struct TWaiting {
        std::uint64_t Peer;
        const std::string* Chunk;
        std::int64_t Index;
    };
    // The chunk Arg names, or nullptr with the refusal in Reply.
    const std::string* Find(std::string_view Arg, std::string& Reply, std::int64_t& Index) const;
    void Refill(std::int64_t NowMs);
    static void Answer(std::int64_t Index, const std::string& Chunk, std::string& Reply);
    // The waiting chunk that goes next; FWaiting must not be empty.
    std::deque<TWaiting>::iterator Pick();

    std::vector<THole> FHoles;
    std::deque<TWaiting> FWaiting;  // in arrival order, at most MaxWaiting
    std::uint64_t FServed = 0;      // chunks the queue handed out
    double FTokens = double(Burst); // bytes that may go out now
    std::int64_t FFilledAt = 0;     // clock time of the last refill
};
