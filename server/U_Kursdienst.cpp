/*
 * Serves encoded course chunks by two routes that share one byte budget: Chunk answers at once or
 * refuses, while Queue and Stream put entries into FWaiting for Next to hand out. Pick chooses the
 * entry, Refill tops up the budget, and Next pays for the chunk, writes the reply and has
 * QueueStream enter a stream's following chunk. Entries point into FHoles, which stays unchanged
 * after the constructor. Between calls each stream has exactly one entry in FWaiting, and Next
 * relies on that when it looks up the peer in FStreams.
 */
#include "U_Kursdienst.h"

#include "U_Kurspaket.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>

using namespace Protokoll;

// Each hole is kept as a pointer to Set's own entry, so Set must outlive this object.
TKursdienst::TKursdienst(const TKurssatz& Set) {
    for (const TBahn& h : Set.Holes()) {
        THole hole{&h, {}};
        const std::string_view packed = h.Packed;
        // A shorter rest becomes a last chunk of its own; an empty Packed gives no chunks, which
        // Stream and Names allow for.
        for (std::size_t at = 0; at < packed.size(); at += Kurspaket::ChunkBytes)
            hole.Chunks.push_back(Kurspaket::ToBase64(packed.substr(at, Kurspaket::ChunkBytes)));
        FHoles.push_back(std::move(hole));
    }
}

// An Index outside the set, negative ones included, makes at() throw std::out_of_range.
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

const std::string* TKursdienst::Find(std::string_view Arg, std::string& Reply, std::int64_t& Index) const {
    const std::size_t space = Arg.find(' ');
    const std::string_view digest = Arg.substr(0, space);
    // Without a space the number is missing; npos + 1 would wrap to 0 and read the digest as the
    // number.
    const auto index =
        space == std::string_view::npos ? std::nullopt : ReadWhole<std::int64_t>(Arg.substr(space + 1));
    if (!Kurspaket::IsDigest(digest) || !index) {
        Reply.assign(ReplyNoSuchChunk);
        return nullptr;
    }
    for (const THole& h : FHoles) {
        if (h.Hole->Digest != digest)
            continue;
        if (*index < 0 || std::size_t(*index) >= h.Chunks.size()) {
            Reply.assign(ReplyNoSuchChunk);
            return nullptr;
        }
        Index = *index;
        return &h.Chunks[std::size_t(*index)];
    }
    Reply.assign(ReplyNoSuchCourse);
    return nullptr;
}

void TKursdienst::Refill(std::int64_t NowMs) {
    if (NowMs <= FFilledAt)
        return;
    // One millisecond adds about 16777 bytes, so an empty bucket reaches Burst (262144) after some
    // 16 ms.
    FTokens = std::min(double(Burst), FTokens + double(NowMs - FFilledAt) * double(RateBytes) / 1000.0);
    FFilledAt = NowMs;
}

void TKursdienst::Answer(std::int64_t Index, const std::string& Chunk, std::string& Reply) {
    Reply.assign(ReplyChunk);
    Reply.push_back(' ');
    AppendInteger(Reply, Index);
    Reply.push_back(' ');
    Reply.append(Chunk);
}

void TKursdienst::Chunk(std::string_view Arg, std::string& Reply, std::int64_t NowMs) {
    std::int64_t index = 0;
    const std::string* chunk = Find(Arg, Reply, index);
    if (!chunk)
        return;
    Refill(NowMs);
    // Next draws on the same tokens, so chunks answered here delay the queued ones.
    if (FTokens < double(chunk->size())) {
        Reply.assign(ReplyBusy);
        return;
    }
    FTokens -= double(chunk->size());
    Answer(index, *chunk, Reply);
}

bool TKursdienst::Queue(std::uint64_t Peer, std::string_view Arg, std::string& Reply) {
    std::int64_t index = 0;
    const std::string* chunk = Find(Arg, Reply, index);
    if (!chunk)
        return false;
    if (FWaiting.size() >= MaxWaiting) {
        Reply.assign(ReplyBusy);
        return false;
    }
    FWaiting.push_back({Peer, chunk, index});
    return true;
}

// Entries from Queue are ready whatever Room says; without a Room streams are too.
bool TKursdienst::Ready(const TWaiting& W, const TRoom& Room) const {
    // The line: code, digest, number and the chunk.
    return !W.Streamed || !Room || Room(W.Peer, W.Chunk->size() + 96);
}

std::deque<TKursdienst::TWaiting>::iterator TKursdienst::Pick(const TRoom& Room) {
    auto best = FWaiting.end();
    // True at FServed 3, 7, 11 and so on, when the first ready entry in arrival order goes. Only
    // Next changes FServed, so WaitMs picks the same entry as long as the queue and Room's answers
    // stay the same.
    const bool longest = FServed % FairEvery == FairEvery - 1;
    for (auto at = FWaiting.begin(); at != FWaiting.end(); ++at) {
        if (!Ready(*at, Room))
            continue;
        if (longest)
            return at;
        // The first of the highest numbers is the earliest of them.
        if (best == FWaiting.end() || at->Index > best->Index)
            best = at;
    }
    return best;
}

// The entry is picked before its cost is checked, so a smaller chunk does not overtake it while
// the bucket fills. As 0 means no chunk, a Peer must not be 0.
std::uint64_t TKursdienst::Next(std::int64_t NowMs, std::string& Reply, const TRoom& Room, TServed* Served) {
    if (FWaiting.empty())
        return 0;
    Refill(NowMs);
    const auto at = Pick(Room);
    if (at == FWaiting.end())
        return 0;
    const TWaiting w = *at;
    // A chunk larger than the burst goes once the bucket is full.
    if (FTokens < std::min(double(w.Chunk->size()), double(Burst)))
        return 0;
    // For a chunk above Burst this goes below zero: 300000 bytes from a full bucket leave -37856,
    // which refills must make up before another chunk goes.
    FTokens -= double(w.Chunk->size());
    FWaiting.erase(at);
    ++FServed;
    if (!w.Streamed) {
        Answer(w.Index, *w.Chunk, Reply);
        return w.Peer;
    }
    TStream& s = FStreams.at(w.Peer);
    const THole& hole = FHoles[s.Holes[s.Hole]];
    Reply.assign(ReplyStreamChunk);
    Reply.push_back(' ');
    Reply.append(hole.Hole->Digest);
    Reply.push_back(' ');
    AppendInteger(Reply, std::int64_t(s.Chunk));
    Reply.push_back(' ');
    Reply.append(*w.Chunk);
    const bool last = s.Chunk + 1 == hole.Chunks.size();
    if (Served)
        *Served = {int(s.Holes[s.Hole]), last, std::int64_t(hole.Hole->Packed.size())};
    // Sent becomes the next entry's Index, so Pick ranks a stream by the chunks sent over all its
    // holes, not by its place in the current one.
    ++s.Sent;
    if (last) {
        ++s.Hole;
        s.Chunk = 0;
    } else {
        ++s.Chunk;
    }
    // This may erase the stream, so s must not be used afterwards. Otherwise it replaces the entry
    // taken above, which is why it needs no check against MaxWaiting.
    QueueStream(w.Peer);
    return w.Peer;
}

std::int64_t TKursdienst::WaitMs(std::int64_t NowMs, const TRoom& Room) {
    if (FWaiting.empty())
        return -1;
    Refill(NowMs);
    const auto at = Pick(Room);
    if (at == FWaiting.end())
        return RoomRetryMs; // only full connections wait: the kernel takes their bytes meanwhile
    // The same threshold as in Next, so the wait ends when Next can pay.
    const double missing = std::min(double(at->Chunk->size()), double(Burst)) - FTokens;
    if (missing <= 0)
        return 0;
    // The cast drops the fraction, so 1 is added to avoid waking too early: 65536 bytes short are
    // 3.9 ms and give 4.
    return std::max<std::int64_t>(1, std::int64_t(missing * 1000.0 / double(RateBytes)) + 1);
}

// Spaces separate the holes and commas a hole's fields: digest, bytes, packed bytes, width,
// height. Current is sent counted from 1.
void TKursdienst::DescribeAll(int Current, std::string& Reply) const {
    Reply.assign(ReplyHoles);
    Reply.push_back(' ');
    AppendInteger(Reply, std::int64_t(Current) + 1);
    Reply.push_back(' ');
    AppendInteger(Reply, std::int64_t(Kurspaket::ChunkBytes));
    for (const THole& hole : FHoles) {
        const TBahn& h = *hole.Hole;
        Reply.push_back(' ');
        Reply.append(h.Digest);
        for (const std::int64_t n : {h.Bytes, std::int64_t(h.Packed.size()), std::int64_t(h.Course.Width()),
                                     std::int64_t(h.Course.Height())}) {
            Reply.push_back(',');
            AppendInteger(Reply, n);
        }
    }
}

// Arg is checked in full before anything changes, so a refusal leaves the peer's running stream as
// it was.
bool TKursdienst::Stream(std::uint64_t Peer, std::string_view Arg, std::string& Reply) {
    TStream stream;
    std::size_t named = 0;
    for (std::size_t at = 0; at < Arg.size();) {
        const std::size_t end = std::min(Arg.find(' ', at), Arg.size());
        const std::string_view digest = Arg.substr(at, end - at);
        at = end + 1;
        if (digest.empty())
            continue;
        std::size_t found = FHoles.size();
        for (std::size_t h = 0; h < FHoles.size() && Kurspaket::IsDigest(digest); ++h)
            if (FHoles[h].Hole->Digest == digest)
                found = h;
        // A list longer than the set names a hole twice or one it lacks.
        if (found == FHoles.size() || ++named > FHoles.size()) {
            Reply.assign(ReplyNoSuchCourse);
            return false;
        }
        // A hole without chunks is left out because QueueStream takes its first chunk unchecked. A
        // hole named twice is sent once, at its first place.
        if (!FHoles[found].Chunks.empty() &&
            std::find(stream.Holes.begin(), stream.Holes.end(), found) == stream.Holes.end())
            stream.Holes.push_back(found);
    }
    // A running stream already holds an entry, which ForgetStream frees, so it can be replaced
    // even when the queue is full.
    const bool had = Streaming(Peer);
    if (!had && !stream.Holes.empty() && FWaiting.size() >= MaxWaiting) {
        Reply.assign(ReplyBusy);
        return false;
    }
    ForgetStream(Peer);
    Reply.assign(ReplyOk);
    if (stream.Holes.empty())
        return true;
    FStreams.emplace(Peer, std::move(stream));
    QueueStream(Peer);
    return true;
}

// Call it only when the stream has no entry in FWaiting, or the peer would have two. A stream past
// its last hole is erased here.
void TKursdienst::QueueStream(std::uint64_t Peer) {
    const auto at = FStreams.find(Peer);
    if (at == FStreams.end())
        return;
    TStream& s = at->second;
    if (s.Hole == s.Holes.size()) {
        FStreams.erase(at);
        return;
    }
    FWaiting.push_back({Peer, &FHoles[s.Holes[s.Hole]].Chunks[s.Chunk], s.Sent, true});
}

// A chunk the same peer asked for through Queue stays in the queue.
void TKursdienst::ForgetStream(std::uint64_t Peer) {
    if (FStreams.erase(Peer) != 0)
        std::erase_if(FWaiting, [Peer](const TWaiting& w) { return w.Peer == Peer && w.Streamed; });
}

void TKursdienst::Forget(std::uint64_t Peer) {
    FStreams.erase(Peer);
    std::erase_if(FWaiting, [Peer](const TWaiting& w) { return w.Peer == Peer; });
}

std::size_t TKursdienst::HeldBytes() const {
    std::size_t n = 0;
    for (const THole& h : FHoles)
        for (const std::string& c : h.Chunks)
            n += c.size();
    return n;
}

// Find gives the chunk but not its hole, so the hole is told by address: a hole's chunks lie
// together in one vector. The refusal text ends in scratch.
int TKursdienst::Names(std::string_view Arg, bool& Last) const {
    std::string scratch;
    std::int64_t index = 0;
    const std::string* chunk = Find(Arg, scratch, index);
    Last = false;
    if (!chunk)
        return -1;
    for (std::size_t h = 0; h < FHoles.size(); ++h)
        if (!FHoles[h].Chunks.empty() && chunk >= &FHoles[h].Chunks.front() &&
            chunk <= &FHoles[h].Chunks.back()) {
            Last = chunk == &FHoles[h].Chunks.back();
            return int(h);
        }
    return -1;
}
