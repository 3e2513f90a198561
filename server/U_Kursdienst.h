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
//
// A stream (SENDHOLES) asks for whole holes at once: it waits in the same
// queue as one entry, which after each chunk goes to the back with the next
// one, so it keeps the link full at the round trip's cost once, under the
// same order, rate and players-first rules as asked-for chunks. Its chunks
// are pushed lines, so its connection is not held meanwhile; a chunk goes
// only when the connection has room (Next's Room), so a stream never fills
// a connection's unsent replies past their cap.
#pragma once

#include "U_Kurssatz.h"

#include <cstdint>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TKursdienst {
public:
    static constexpr std::int64_t RateBytes = 16LL << 20;
    static constexpr std::int64_t Burst = 256LL << 10;
    // Chunk requests waiting at most: one a connection (and its stream, if
    // any), each about 2 ms at RateBytes.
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
    // HOLES's reply: every hole of the set, Current (from 0) named.
    void DescribeAll(int Current, std::string& Reply) const;
    // SENDHOLES Arg ("<digest> ..."): the holes' chunks stream to Peer, in
    // that order, in place of what was left of its last stream. False with
    // the refusal in Reply; an empty Arg ends the stream.
    bool Stream(std::uint64_t Peer, std::string_view Arg, std::string& Reply);
    // Whether the connection takes a pushed line of Bytes now.
    using TRoom = std::function<bool(std::uint64_t Peer, std::size_t Bytes)>;
    // What Next handed out: for a stream's chunk the hole (from 0), whether it
    // was that hole's last, and the hole's packed bytes.
    struct TServed {
        int StreamHole = -1;
        bool Last = false;
        std::int64_t Packed = 0;
    };
    // The next chunk reply (see above) into Reply when the budget allows it
    // at NowMs, and whose it is; 0 (Reply untouched) when none may go now.
    // A stream's chunk waits while Room says its connection is full.
    std::uint64_t Next(std::int64_t NowMs, std::string& Reply, const TRoom& Room = {},
                       TServed* Served = nullptr);
    // Milliseconds until Next hands out a chunk (0: now), -1 with none waiting.
    std::int64_t WaitMs(std::int64_t NowMs, const TRoom& Room = {});
    // Milliseconds to look again when only full connections wait.
    static constexpr std::int64_t RoomRetryMs = 2;
    // A connection that went: its waiting chunk and stream go too.
    void Forget(std::uint64_t Peer);
    // Only the stream (the connection moved to another table).
    void ForgetStream(std::uint64_t Peer);
    bool Streaming(std::uint64_t Peer) const { return FStreams.count(Peer) != 0; }
    // Streams under way: at most one a connection, each one of the Waiting.
    std::size_t Streams() const { return FStreams.size(); }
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
        std::int64_t Index; // a stream's: the chunks it sent, how far it came
        bool Streamed = false;
    };
    struct TStream {
        std::vector<std::size_t> Holes; // into FHoles, in the order asked
        std::size_t Hole = 0;           // into Holes
        std::size_t Chunk = 0;          // into that hole's chunks
        std::int64_t Sent = 0;
    };
    // The stream's next chunk goes to the back of the queue.
    void QueueStream(std::uint64_t Peer);
    // The waiting entry may go now (a stream's connection has room).
    bool Ready(const TWaiting& W, const TRoom& Room) const;
    // The chunk Arg names, or nullptr with the refusal in Reply.
    const std::string* Find(std::string_view Arg, std::string& Reply, std::int64_t& Index) const;
    void Refill(std::int64_t NowMs);
    static void Answer(std::int64_t Index, const std::string& Chunk, std::string& Reply);
    // The waiting chunk that goes next; FWaiting must not be empty.
    // The one that goes next of those Ready; end() for none.
    std::deque<TWaiting>::iterator Pick(const TRoom& Room);

    std::vector<THole> FHoles;
    std::deque<TWaiting> FWaiting;             // in arrival order, at most MaxWaiting
    std::map<std::uint64_t, TStream> FStreams; // each has one entry in FWaiting
    std::uint64_t FServed = 0;                 // chunks the queue handed out
    double FTokens = double(Burst);            // bytes that may go out now
    std::int64_t FFilledAt = 0;                // clock time of the last refill
};
