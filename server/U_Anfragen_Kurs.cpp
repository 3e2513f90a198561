// Course downloads: each course set's chunks are served from its own queue.
#include "U_Puttzentrale.h"

using namespace Protokoll;

void TPuttzentrale::GetCourse(TRequest& R) {
    R.Table.Downloads().Describe(R.Table.HoleIndex(), R.Reply);
}

// A chunk is either answered at once or left to ServeDownloads. Hold decides: if it returns false
// the reply is made here, otherwise the request joins the set's queue and R.Later tells the caller
// that the answer comes later.
void TPuttzentrale::GetChunk(TRequest& R) {
    TKursdienst& downloads = R.Table.Downloads();
    if (!FServer.Hold(R.Peer)) {
        downloads.Chunk(R.Arg, R.Reply, Now());
        // The log gets a short line in place of the chunk's bytes, and the same call keeps the
        // transfer's byte count and time.
        R.LogReply = ChunkSent(R.Table, R.Peer, R.Arg, R.Reply);
        return;
    }
    R.Later = downloads.Queue(R.Peer, R.Arg, R.Reply);
    if (!R.Later) {
        // Nothing was queued, so the hold taken above must be undone here. ServeDownloads resumes
        // only peers whose queued chunk it sends, and this one would stay held.
        FServer.Resume(R.Peer);
        return;
    }
    FFetches[R.Peer].Arg = R.Arg; // the request the queued reply answers
    ScheduleDownloads();
}

void TPuttzentrale::Holes(TRequest& R) {
    R.Table.Downloads().DescribeAll(R.Table.HoleIndex(), R.Reply);
}

void TPuttzentrale::SendHoles(TRequest& R) {
    // A connection that moved on from another table's set streams only this one's.
    for (TCourseSet& set : FSets)
        if (set.Downloads.get() != &R.Table.Downloads())
            set.Downloads->ForgetStream(R.Peer);
    if (R.Table.Downloads().Stream(R.Peer, R.HasArg ? R.Arg : std::string_view(), R.Reply)) {
        // A new stream starts its timing afresh. StreamSent keeps an existing start time, so one
        // left from an earlier stream would make the logged duration too long.
        FStreamSince.erase(R.Peer);
        ScheduleDownloads();
    }
}

// One chunk of each set a wake-up, after everyone else's requests: the
// players' replies never wait behind a row of chunks.
void TPuttzentrale::ServeDownloads() {
    // Cleared first, because ScheduleDownloads at the end returns at once while it is set and the
    // remaining chunks would get no wake-up.
    FDownloadsDue = false;
    for (TCourseSet& set : FSets) {
        TKursdienst::TServed served;
        // FReply is shared by all sets, so each chunk is handed to the server before the next set
        // overwrites it.
        if (const TPeerId peer = set.Downloads->Next(Now(), FReply, Room(), &served); peer != NoPeer) {
            // A streamed chunk answers no held request, so there is nothing to resume. Only chunks
            // queued by GetChunk go on to the lines below.
            if (served.StreamHole >= 0) {
                FServer.Send(peer, FReply);
                StreamSent(peer, served);
                continue;
            }
            FServer.Resume(peer);
            FServer.Send(peer, FReply);
            TSpieltisch& table = TableOf(peer);
            // A copy, since ChunkSent erases the peer's FFetches entry after the last chunk and a
            // view into it would then dangle.
            const std::string arg = FFetches[peer].Arg;
            LogReply(table, ChunkSent(table, peer, arg, FReply), FServer.Name(peer), TLog::TKind::Poll);
        }
    }
    ScheduleDownloads();
}

TKursdienst::TRoom TPuttzentrale::Room() {
    // A streamed chunk goes while the connection's unsent bytes stay within
    // half its cap: its other replies and pushed lines keep their room.
    return [this](std::uint64_t Peer, std::size_t Bytes) {
        const std::size_t unsent = FServer.Unsent(Peer);
        // With nothing unsent a chunk goes whatever its size, or one larger than half the cap
        // would wait forever. Otherwise the sum counts: with a cap of 1000 and 300 bytes unsent,
        // 200 more may go and 201 must wait.
        return unsent == 0 || unsent + Bytes <= FServer.Limits().MaxUnsent / 2;
    };
}

void TPuttzentrale::StreamSent(TPeerId Peer, const TKursdienst::TServed& Served) {
    // try_emplace stores the time only for a hole's first chunk. Later chunks get that same time
    // back, so the span covers the whole hole.
    const std::int64_t since = FStreamSince.try_emplace(Peer, Now()).first->second;
    if (!Served.Last)
        return;
    if (FLog) {
        TSpieltisch& table = TableOf(Peer);
        FLine.clear();
        table.AppendPrefix(FLine);
        FLine.append(LogText(QT_TRANSLATE_NOOP("Log", "Kurs gesendet an %1: Bahn %2, %3 Bytes in %4 ms"),
                             {Recipient(table, Peer), std::to_string(Served.StreamHole + 1),
                              std::to_string(Served.Packed), std::to_string(Now() - since)}));
        FLog->Add(FLine);
    }
    FStreamSince.erase(Peer); // the next hole's time starts at its first chunk
}

// Keeps at most one wake-up pending and sets it for the set that is ready soonest. A negative wait
// means a set has nothing to send: waits of -1, 40 and 15 give 15, and if all are negative no
// wake-up is set.
void TPuttzentrale::ScheduleDownloads() {
    if (FDownloadsDue)
        return;
    std::int64_t wait = -1;
    for (TCourseSet& set : FSets)
        if (const std::int64_t w = set.Downloads->WaitMs(Now(), Room()); w >= 0)
            wait = wait < 0 ? w : std::min(wait, w);
    if (wait < 0)
        return;
    FDownloadsDue = true;
    TSchleife& loop = FServer.Loop();
    // Both ways end in Last. The timer only puts it off, so that a delayed chunk also goes behind
    // the other requests of its turn.
    if (wait == 0)
        loop.Last([this] { ServeDownloads(); });
    else
        loop.After(wait, [this, &loop] { loop.Last([this] { ServeDownloads(); }); });
}

// A seated player is shown by name with the connection in brackets, anyone else by the connection
// alone.
std::string TPuttzentrale::Recipient(TSpieltisch& Table, TPeerId Peer) {
    std::string to;
    const int slot = FSeats.SlotOf(Peer);
    if (slot != NoSlot && Table.Player(slot).Occupied()) {
        AppendWire(to, Table.Player(slot).Name);
        to.append(" (" + FServer.Name(Peer) + ")");
    } else {
        to.append(FServer.Name(Peer));
    }
    return to;
}

// Turns a chunk reply into its log line and adds it to the peer's transfer. The result views
// either Reply itself or FChunkLog, which the next call overwrites, so it must be used before
// then.
std::string_view TPuttzentrale::ChunkSent(TSpieltisch& Table, TPeerId Peer, std::string_view Arg,
                                          std::string_view Reply) {
    const std::string_view chunk = ReplyChunk;
    if (Reply.substr(0, chunk.size()) != chunk || Reply.size() <= chunk.size())
        return Reply; // a refusal: short, shown as it is
    const std::size_t space = Reply.find(' ', chunk.size() + 1);
    // The reply reads word, number, data, parted by single spaces. If 500 bytes follow the number
    // 3, number is "3", bytes is 500 and the log line ends in "3 (500 Bytes)".
    const std::string_view number =
        Reply.substr(chunk.size() + 1, space == std::string_view::npos ? 0 : space - chunk.size() - 1);
    const std::int64_t bytes = space == std::string_view::npos ? 0 : std::int64_t(Reply.size() - space - 1);
    FChunkLog.assign(Reply.substr(0, space == std::string_view::npos ? Reply.size() : space));
    FChunkLog.append(" (" + std::to_string(bytes) + " Bytes)");
    TFetch& fetch = FFetches[Peer];
    // Chunk 0 restarts the count, so fetching a hole again is timed as a new transfer. A transfer
    // that begins in the middle starts with its first chunk seen here.
    if (number == "0" || !fetch.Started) {
        fetch.Since = Now();
        fetch.Bytes = 0;
        fetch.Started = true;
    }
    fetch.Bytes += bytes;
    bool last = false;
    const int hole = Table.Downloads().Names(Arg, last);
    if (last && FLog) {
        FLine.clear();
        Table.AppendPrefix(FLine);
        FLine.append(LogText(QT_TRANSLATE_NOOP("Log", "Kurs gesendet an %1: Bahn %2, %3 Bytes in %4 ms"),
                             {Recipient(Table, Peer), std::to_string(hole + 1), std::to_string(fetch.Bytes),
                              std::to_string(Now() - fetch.Since)}));
        FLog->Add(FLine);
    }
    // Done with or without a log, so that finished transfers do not pile up in the map.
    if (last)
        FFetches.erase(Peer);
    return FChunkLog;
}
