// The holes of a set streamed in one go (HOLES, then SENDHOLES).
//
// HOLES's reply names every hole of the set by digest; the holes not in the
// cache are asked for with one SENDHOLES, the current one first and then the
// ones after it, and the server pushes their chunks (29 lines) hole after
// hole. Each hole is checked and cached as a download of GETCHUNK is
// (TKursabruf): a hole whose chunks come out of order, broken or short (the
// next hole begins before it is whole) is refused, never cached, and the
// stream goes on with the next. Lines of a hole not asked for (left over from
// an earlier stream) are ignored.
#pragma once

#include "U_Kursabruf.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TKursstrom {
public:
    enum class TResult {
        Ignored, // no hole of the stream
        Taken,
        Done,  // a hole is in the cache: Digest()
        Failed // a hole was refused: Digest(), Error()
    };

    explicit TKursstrom(std::string CacheDir = {}) : FCacheDir(std::move(CacheDir)) {}
    void SetCacheDir(std::string Dir) { FCacheDir = std::move(Dir); }

    // Reads HOLES's reply text (after "19 ") and returns the SENDHOLES line
    // for the holes to fetch; empty when the cache has them all (or the reply
    // does not read: Error() says so then). Holes the client refuses to fetch
    // (too large) are left out: GETCOURSE tells of them when they are played.
    std::string Begin(std::string_view Rest);
    // A streamed chunk's text (after "29 "). The holes before its own that it
    // shows short are refused first: Skipped() tells of them.
    TResult Chunk(std::string_view Rest);
    struct TRefused {
        std::string Digest;
        std::string Error;
    };
    std::vector<TRefused> Skipped() { return std::exchange(FSkipped, {}); }
    // The server will not stream (or the connection went): nothing more comes.
    void Stop();

    // The stream is to bring the hole of Digest.
    bool Expects(std::string_view Digest) const;
    // The download of Digest under way, for a progress bar; nullptr for none.
    const TKursabruf* Download(std::string_view Digest) const;
    bool Active() const { return !FHoles.empty(); }
    const std::string& Digest() const { return FDigest; }
    const std::string& Error() const { return FError; }

private:
    TResult Refused(const std::string& Error);

    std::vector<TRefused> FSkipped;
    std::string FCacheDir;
    std::deque<TKursabruf> FHoles; // in the order asked; the front one is coming in
    std::string FDigest;
    std::string FError;
};
