// Course downloads: each course set's chunks are served from its own queue.
#include "U_Puttzentrale.h"

using namespace Protokoll;

void TPuttzentrale::GetCourse(TRequest& R) {
    R.Table.Downloads().Describe(R.Table.HoleIndex(), R.Reply);
}

void TPuttzentrale::GetChunk(TRequest& R) {
    TKursdienst& downloads = R.Table.Downloads();
    if (!FServer.Hold(R.Peer)) {
        downloads.Chunk(R.Arg, R.Reply, Now());
        return;
    }
    R.Later = downloads.Queue(R.Peer, R.Arg, R.Reply);
    if (!R.Later) {
        FServer.Resume(R.Peer);
        return;
    }
    ScheduleDownloads();
}

// One chunk of each set a wake-up, after everyone else's requests: the
// players' replies never wait behind a row of chunks.
void TPuttzentrale::ServeDownloads() {
    FDownloadsDue = false;
    for (TCourseSet& set : FSets)
        if (const TPeerId peer = set.Downloads->Next(Now(), FReply); peer != NoPeer) {
            FServer.Resume(peer);
            FServer.Send(peer, FReply);
            LogReply(TableOf(peer), FReply, FServer.Name(peer), TLog::TKind::Poll);
        }
    ScheduleDownloads();
}

void TPuttzentrale::ScheduleDownloads() {
    if (FDownloadsDue)
        return;
    std::int64_t wait = -1;
    for (TCourseSet& set : FSets)
        if (const std::int64_t w = set.Downloads->WaitMs(Now()); w >= 0)
            wait = wait < 0 ? w : std::min(wait, w);
    if (wait < 0)
        return;
    FDownloadsDue = true;
    TSchleife& loop = FServer.Loop();
    if (wait == 0)
        loop.Last([this] { ServeDownloads(); });
    else
        loop.After(wait, [this, &loop] { loop.Last([this] { ServeDownloads(); }); });
}
