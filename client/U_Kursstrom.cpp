/*
 * Turns the description of a whole set into one request and feeds the pushed chunks to a queue of
 * TKursabruf downloads. Begin rewrites each hole into the form ParseCourse reads and queues those
 * that must be fetched. Chunk then works on the front of the queue: a chunk for a later hole drops
 * the ones before it into FSkipped, and a finished or refused hole leaves the queue with its
 * digest kept in FDigest.
 */
#include "U_Kursstrom.h"

#include "U_Kurspaket.h"
#include "U_Kurssatz.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <QCoreApplication>

namespace {

std::string_view NextField(std::string_view& Rest, char Separator = ' ') {
    const std::size_t end = Rest.find(Separator);
    const std::string_view field = Rest.substr(0, end);
    Rest = end == std::string_view::npos ? std::string_view() : Rest.substr(end + 1);
    return field;
}

} // namespace

std::string TKursstrom::Begin(std::string_view Rest) {
    FHoles.clear();
    FError.clear();
    FDigest.clear();
    const auto current = Protokoll::ReadWhole<std::int64_t>(NextField(Rest));
    const auto chunk = Protokoll::ReadWhole<std::int64_t>(NextField(Rest));
    // Each hole as GETCOURSE would describe it, named by its number.
    std::vector<std::string> described;
    // Reads at most one hole beyond MaxHoles, which is enough for the check below to refuse an
    // overlong reply.
    while (!Rest.empty() && described.size() <= std::size_t(TKurssatz::MaxHoles)) {
        std::string_view hole = NextField(Rest);
        std::string line(NextField(hole, ','));
        std::string sizes[4];
        for (std::string& n : sizes)
            n = NextField(hole, ',');
        if (!hole.empty())
            line.clear(); // a field too many
        // The chunk size goes between the packed size and the width, where ParseCourse expects it.
        // With chunks of 400, a second hole "<digest>,3000,1000,320,200" becomes "<digest> 3000
        // 1000 400 320 200 2".
        line += " " + sizes[0] + " " + sizes[1] + " " + std::to_string(chunk.value_or(0)) + " " + sizes[2] +
                " " + sizes[3] + " " + std::to_string(described.size() + 1);
        described.push_back(std::move(line));
    }
    TKursabruf::TKurs probe;
    bool fine = current && chunk && *current >= 1 && std::size_t(*current) <= described.size() &&
                described.size() <= std::size_t(TKurssatz::MaxHoles);
    for (std::size_t i = 0; fine && i < described.size(); ++i)
        fine = TKursabruf::ParseCourse(described[i], probe);
    if (!fine) {
        FError = QCoreApplication::translate("Meldung", "Die Beschreibung der Bahn vom Server ist unlesbar.")
                     .toStdString();
        return {};
    }
    std::string line(Protokoll::CmdSendHoles);
    for (std::size_t k = 0; k < described.size(); ++k) {
        // Wraps round from the current hole: with hole 3 of 4 current, i runs 2, 3, 0, 1.
        const std::size_t i = (std::size_t(*current) - 1 + k) % described.size();
        TKursabruf hole(FCacheDir);
        TKursabruf::ParseCourse(described[i], probe);
        if (Expects(probe.Digest) || hole.BeginStreamed(described[i]) != TKursabruf::TStatus::Fetching)
            continue; // in the cache, refused, or a twin of a hole asked for
        line += " " + probe.Digest;
        FHoles.push_back(std::move(hole));
    }
    return FHoles.empty() ? std::string() : line;
}

TKursstrom::TResult TKursstrom::Refused(const std::string& Error) {
    FError = Error;
    // Error may refer to the front hole's own text, so it and the digest are copied before
    // pop_front destroys that hole.
    FDigest = FHoles.front().Course().Digest;
    FHoles.pop_front();
    return TResult::Failed;
}

TKursstrom::TResult TKursstrom::Chunk(std::string_view Rest) {
    const std::string_view digest = NextField(Rest);
    // Also ensures that the loop below finds its hole before the queue runs empty.
    if (!Expects(digest))
        return TResult::Ignored;
    while (FHoles.front().Course().Digest != digest) {
        // Holes come one after the other: the one before this is short.
        FSkipped.push_back(
            {FHoles.front().Course().Digest,
             QCoreApplication::translate("Meldung", "Bahn %1: die Daten sind unvollständig oder beschädigt.")
                 .arg(QString::fromStdString("\u201E" + FHoles.front().Course().File + "\u201C"))
                 .toStdString()});
        FHoles.pop_front();
    }
    TKursabruf& hole = FHoles.front();
    switch (hole.Streamed(Rest)) {
    case TKursabruf::TStatus::Ready:
        FDigest = hole.Course().Digest;
        FHoles.pop_front();
        return TResult::Done;
    case TKursabruf::TStatus::Failed:
        return Refused(hole.Error());
    default:
        return TResult::Taken;
    }
}

void TKursstrom::Stop() {
    FHoles.clear();
}

bool TKursstrom::Expects(std::string_view Digest) const {
    for (const TKursabruf& h : FHoles)
        if (h.Course().Digest == Digest)
            return true;
    return false;
}

// The pointer leads into FHoles and holds only until that hole leaves the queue, through Chunk,
// Stop or a new Begin.
const TKursabruf* TKursstrom::Download(std::string_view Digest) const {
    for (const TKursabruf& h : FHoles)
        if (h.Course().Digest == Digest)
            return &h;
    return nullptr;
}
