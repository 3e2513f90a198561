// Fetching a course from the server into the cache folder.
//
// GETCOURSE's reply names the current hole's digest, sizes and picture; a
// file of that digest in the cache is used as it is (once its bytes have
// the digest). Otherwise the chunks are asked for, a few at a time ahead of
// the replies (a chunk the server is too busy for, "58", is asked for again
// at the next Retry, and chunks may then come out of order), and once all
// are in, the stream is unpacked, checked against
// the size and digest and stored under the digest. The cache holds only
// names made from a digest: a name the server sends is never opened.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TKursabruf {
public:
    // What the client accepts to decode.
    static constexpr std::int64_t MaxSide = 8192;
    static constexpr std::int64_t MaxDecodedBytes = 256LL << 20;
    // Chunks asked for ahead of their replies.
    static constexpr int Ahead = 8;

    struct TKurs {
        std::string Digest;
        std::int64_t Bytes = 0;
        std::int64_t Packed = 0;
        std::int64_t Chunk = 0;
        std::int64_t Width = 0;
        std::int64_t Height = 0;
        std::string File; // as the server names it; only ever shown
    };

    enum class TStatus {
        Idle, // nothing asked for
        Fetching,
        Ready, // Path() holds the course
        Failed // Error() says why
    };

    explicit TKursabruf(std::string CacheDir = {}) : FCacheDir(std::move(CacheDir)) {}
    void SetCacheDir(std::string Dir) { FCacheDir = std::move(Dir); }
    const std::string& CacheDir() const { return FCacheDir; }

    // Reads GETCOURSE's reply text (after "08 "). Ready at once on a cache
    // hit, Fetching when chunks are needed, Failed for a course the client
    // refuses or a reply that does not read.
    TStatus Begin(std::string_view Rest);
    // The same for a hole that comes streamed (SENDHOLES): no chunk is asked
    // for; Streamed takes them in order.
    TStatus BeginStreamed(std::string_view Rest);
    // A streamed chunk's text ("<n> <base64>"); n must be the next one.
    TStatus Streamed(std::string_view Rest);
    // GETCOURSE described a hole another fetch brings (a stream): Fetching,
    // asking for nothing, until Arrived takes the file that fetch checked and
    // stored in the cache.
    TStatus Await(std::string_view Rest);
    TStatus Arrived();
    bool Awaiting() const { return FStatus == TStatus::Fetching && FAwait; }
    // GETCHUNK lines to send now, keeping Ahead chunks asked for; none while
    // the server was busy until the next Retry.
    std::vector<std::string> NextRequests();
    // Reads a chunk reply's text (after "09 "), the answer to the oldest
    // chunk asked for; Ready when it was the last.
    TStatus Chunk(std::string_view Rest);
    // The oldest chunk asked for got "58 BUSY".
    void Busy();
    // Called about every tick: the chunks the server was busy for, and more.
    std::vector<std::string> Retry();
    // Ends a fetch (the connection went, or the server refused a chunk).
    void Fail(const std::string& Error);

    TStatus Status() const { return FStatus; }
    const TKurs& Course() const { return FKurs; }
    const std::string& Path() const { return FPath; }
    const std::string& Error() const { return FError; }
    // Bytes of the stream received and expected, for a progress bar.
    std::int64_t Received() const { return std::int64_t(FData.size()); }
    std::int64_t Expected() const { return FKurs.Packed; }
    // Whether the digest's file is in the cache with the digest's bytes.
    bool Cached(const std::string& Digest) const;

    static bool ParseCourse(std::string_view Rest, TKurs& Out);

private:
    TStatus Finish();
    std::string CachePath(const std::string& Digest) const;
    std::string Named() const;

    std::string FCacheDir;
    TStatus FStatus = TStatus::Idle;
    TKurs FKurs;
    std::string FData; // the stream so far, chunks 0 to FGot - 1
    std::int64_t FCount = 0;
    std::int64_t FAsked = 0;                    // chunks asked for the first time
    std::int64_t FGot = 0;                      // chunks in FData
    std::deque<std::int64_t> FWaiting;          // asked for, unanswered, oldest first
    std::map<std::int64_t, std::string> FAhead; // received beyond FGot
    std::vector<std::int64_t> FBusy;            // to ask for again
    bool FHold = false;                         // the server was busy: nothing new until Retry
    bool FStreamed = false;                     // chunks come unasked, in order
    bool FAwait = false;                        // another fetch brings the hole
    std::string FPath;
    std::string FError;
};
