// Downloads of the set's holes. Each hole's zlib stream is cut into chunks
// and encoded once, when the set is loaded, and shared by every download:
// a chunk request costs one copy into the reply, and what the server holds
// ready for downloads is the encoded set, however many clients fetch it.
// The transport's cap on a peer's unsent replies paces each download.
#pragma once

#include "U_Kurssatz.h"

#include <string>
#include <string_view>
#include <vector>

class TKursdienst {
public:
    explicit TKursdienst(const TKurssatz& Set);

    // GETCOURSE's reply for the set's hole Index.
    void Describe(int Index, std::string& Reply) const;
    // GETCHUNK's reply to Arg ("<digest> <n>").
    void Chunk(std::string_view Arg, std::string& Reply) const;

    // Bytes of encoded chunks held ready.
    std::size_t HeldBytes() const;

private:
    struct THole {
        const TBahn* Hole;
        std::vector<std::string> Chunks; // base64
    };
    std::vector<THole> FHoles;
};
