// Framing shared by server and client: bytes in, complete lines out, bounded.
//
// A line ends at LF; one CR right before the LF is removed. Text after the
// last line end waits for the next chunk. A line longer than the limit (not
// counting its end) is an overflow, however it was chunked: the buffer stops
// and the owner closes the connection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TLineBuffer {
public:
    explicit TLineBuffer(std::size_t MaxLine) : FMaxLine(MaxLine) {}

    // Calls OnLine(std::string_view) for every complete line in Bytes, in
    // order. OnLine returns false to stop (the connection is going away);
    // the rest of the chunk is then dropped. Returns false on overflow or
    // when OnLine stopped, true otherwise.
    template <class F> bool Feed(std::string_view Bytes, F&& OnLine);

    bool Overflowed() const { return FOverflow; }

private:
    static std::string_view Trim(std::string_view Line) {
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        return Line;
    }
    // Length bytes of an unfinished line; only a last CR, which may still
    // turn out to be the line end, does not count.
    bool TooLong(std::size_t Length, bool EndsWithCr) {
        if (Length > FMaxLine + (EndsWithCr ? 1 : 0)) {
            FOverflow = true;
            FPending.clear();
            return true;
        }
        return false;
    }

    std::size_t FMaxLine;
    std::string FPending;
    bool FOverflow = false;
};

template <class F> bool TLineBuffer::Feed(std::string_view Bytes, F&& OnLine) {
    if (FOverflow)
        return false;
    while (!Bytes.empty()) {
        const std::size_t lf = Bytes.find('\n');
        if (lf == std::string_view::npos) {
            if (TooLong(FPending.size() + Bytes.size(), Bytes.back() == '\r'))
                return false;
            FPending.append(Bytes);
            return true;
        }
        std::string_view line;
        if (FPending.empty()) {
            line = Bytes.substr(0, lf); // no copy for the usual whole line
        } else {
            FPending.append(Bytes.substr(0, lf));
            line = FPending;
        }
        line = Trim(line);
        if (TooLong(line.size(), false))
            return false;
        Bytes.remove_prefix(lf + 1);
        const bool go_on = OnLine(line);
        FPending.clear();
        if (!go_on)
            return false;
    }
    return true;
}
