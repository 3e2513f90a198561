#include "U_Kursdienst.h"

#include "U_Kurspaket.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>

using namespace Protokoll;

TKursdienst::TKursdienst(const TKurssatz& Set) {
    for (const TBahn& h : Set.Holes()) {
        THole hole{&h, {}};
        const std::string_view packed = h.Packed;
        for (std::size_t at = 0; at < packed.size(); at += Kurspaket::ChunkBytes)
            hole.Chunks.push_back(Kurspaket::ToBase64(packed.substr(at, Kurspaket::ChunkBytes)));
        FHoles.push_back(std::move(hole));
    }
}

void TKursdienst::Describe(int Index, std::string& Reply) const {
    const TBahn& h = *FHoles.at(std::size_t(Index)).Hole;
    Reply.assign(ReplyCourse);
    Reply.push_back(' ');
    Reply.append(h.Digest);
    for (const std::int64_t n : {h.Bytes, std::int64_t(h.Packed.size()), std::int64_t(Kurspaket::ChunkBytes),
                                 std::int64_t(h.Course.Width()), std::int64_t(h.Course.Height())}) {
        Reply.push_back(' ');
        AppendInteger(Reply, n);
    }
    Reply.push_back(' ');
    Reply.append(h.File);
}

void TKursdienst::Chunk(std::string_view Arg, std::string& Reply, std::int64_t NowMs) {
    const std::size_t space = Arg.find(' ');
    const std::string_view digest = Arg.substr(0, space);
    const auto index =
        space == std::string_view::npos ? std::nullopt : ReadWhole<std::int64_t>(Arg.substr(space + 1));
    if (!Kurspaket::IsDigest(digest) || !index) {
        Reply.assign(ReplyNoSuchChunk);
        return;
    }
    for (const THole& h : FHoles) {
        if (h.Hole->Digest != digest)
            continue;
        if (*index < 0 || std::size_t(*index) >= h.Chunks.size()) {
            Reply.assign(ReplyNoSuchChunk);
            return;
        }
        const std::string& chunk = h.Chunks[std::size_t(*index)];
        if (NowMs > FFilledAt) {
            FTokens =
                std::min(double(Burst), FTokens + double(NowMs - FFilledAt) * double(RateBytes) / 1000.0);
            FFilledAt = NowMs;
        }
        if (FTokens < double(chunk.size())) {
            Reply.assign(ReplyBusy);
            return;
        }
        FTokens -= double(chunk.size());
        Reply.assign(ReplyChunk);
        Reply.push_back(' ');
        AppendInteger(Reply, *index);
        Reply.push_back(' ');
        Reply.append(chunk);
        return;
    }
    Reply.assign(ReplyNoSuchCourse);
}

std::size_t TKursdienst::HeldBytes() const {
    std::size_t n = 0;
    for (const THole& h : FHoles)
        for (const std::string& c : h.Chunks)
            n += c.size();
    return n;
}
