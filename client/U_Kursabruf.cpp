/*
 * Brings one course image into the cache and tracks how far it has come. Begin reads the
 * description and ends in Ready on a cache hit, in Failed, or in Fetching. From there NextRequests
 * hands out requests, Chunk takes the replies in the order of those requests and joins the pieces
 * by number, and Finish unpacks, checks and stores the result. BeginStreamed and Await also start
 * through Begin, then set a flag that keeps NextRequests silent because the data comes another
 * way.
 */
#include "U_Kursabruf.h"

#include "U_Datei.h"
#include "U_Kurspaket.h"
#include "U_Zahlen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <initializer_list>

#include <unistd.h>

namespace {

// A wire text shown to the user: printable ASCII only, the rest as '?'.
std::string Shown(std::string_view Text) {
    std::string out;
    for (const char c : Text.substr(0, 64))
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

// Without a space the whole rest is the field and Rest becomes empty, so a reply that is too short
// yields empty fields.
std::string_view NextField(std::string_view& Rest) {
    const std::size_t space = Rest.find(' ');
    const std::string_view field = Rest.substr(0, space);
    Rest = space == std::string_view::npos ? std::string_view() : Rest.substr(space + 1);
    return field;
}

// A marked message in the window's language (German without a translator),
// %1… filled in one pass, so a name from the server holding "%2" stays as it is.
std::string Text(const char* German, std::initializer_list<std::string> Args = {}) {
    const std::string pattern = QCoreApplication::translate("Meldung", German).toStdString();
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "%1" gives 0, the first argument. A character below '1' wraps round to a huge number
        // and, like a '%' at the very end, fails the n < Args.size() test, so it is copied as it
        // stands.
        const std::size_t n = i + 1 < pattern.size() ? std::size_t(pattern[i + 1] - '1') : Args.size();
        if (pattern[i] == '%' && n < Args.size() && n < 9) {
            out += *(Args.begin() + n);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

// Fills a local value first, so Out keeps its old one when a field does not read. What is left
// after the five numbers is the file name, spaces included. Image sizes of zero pass here and are
// left to Begin, but a chunk size of zero is refused because Begin divides by it.
bool TKursabruf::ParseCourse(std::string_view Rest, TKurs& Out) {
    TKurs k;
    k.Digest = NextField(Rest);
    std::int64_t* numbers[] = {&k.Bytes, &k.Packed, &k.Chunk, &k.Width, &k.Height};
    for (std::int64_t* n : numbers) {
        const auto v = Protokoll::ReadWhole<std::int64_t>(NextField(Rest));
        if (!v || *v < 0)
            return false;
        *n = *v;
    }
    k.File = Rest;
    if (!Kurspaket::IsDigest(k.Digest) || k.File.empty() || k.Chunk <= 0)
        return false;
    Out = std::move(k);
    return true;
}

std::string TKursabruf::Named() const {
    return "\u201E" + Shown(FKurs.File) + "\u201C";
}

// Puts Digest into a file name unchecked, so it must have passed IsDigest before: Cached tests it
// itself, and FKurs.Digest was tested by ParseCourse.
std::string TKursabruf::CachePath(const std::string& Digest) const {
    return QDir(QString::fromStdString(FCacheDir))
        .filePath(QString::fromStdString(Digest) + ".bmp")
        .toStdString();
}

bool TKursabruf::Cached(const std::string& Digest) const {
    if (FCacheDir.empty() || !Kurspaket::IsDigest(Digest))
        return false;
    const QString path = QString::fromStdString(CachePath(Digest));
    const QFileInfo info(path);
    // The size is looked at first because readAll below takes the whole file into memory.
    if (!info.isFile() || info.size() > MaxDecodedBytes)
        return false;
    std::string refusal;
    const int fd = OpenRegularFile(path.toStdString(), refusal); // never blocks, whatever sits there
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return Kurspaket::Digest(file.readAll().toStdString()) == Digest;
}

TKursabruf::TStatus TKursabruf::Begin(std::string_view Rest) {
    FData.clear();
    FAsked = FGot = 0;
    FWaiting.clear();
    FAhead.clear();
    FBusy.clear();
    FHold = false;
    FStreamed = false;
    FAwait = false;
    FPath.clear();
    FError.clear();
    if (!ParseCourse(Rest, FKurs)) {
        FKurs = {};
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Die Beschreibung der Bahn vom Server ist unlesbar.")));
        return FStatus;
    }
    // The sides are tested first, which keeps their product from overflowing. 8192 × 8192 pixels
    // at 4 bytes are 268435456 bytes, exactly the limit, and still pass.
    if (FKurs.Width > MaxSide || FKurs.Height > MaxSide || FKurs.Width * FKurs.Height * 4 > MaxDecodedBytes ||
        FKurs.Bytes > MaxDecodedBytes) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung",
                                    "Bahn %1 ist zu groß (%2 × %3 Pixel, %4 MiB): dieses Programm lädt "
                                    "höchstens 8192 × 8192 Pixel und 256 MiB."),
                  {Named(), std::to_string(FKurs.Width), std::to_string(FKurs.Height),
                   std::to_string(FKurs.Bytes >> 20)}));
        return FStatus;
    }
    // An image without a pixel is no course, whatever its digest: never fetched, never cached.
    if (FKurs.Bytes == 0 || FKurs.Width == 0 || FKurs.Height == 0) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1 ist leer (kein Bild) und wird nicht geladen."),
                  {Named()}));
        return FStatus;
    }
    // zlib never grows data by more than a small fraction.
    if (FKurs.Packed > FKurs.Bytes + FKurs.Bytes / 100 + 1024 || FKurs.Chunk > 64 * 1024) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Die Beschreibung der Bahn vom Server ist unstimmig.")));
        return FStatus;
    }
    if (Cached(FKurs.Digest)) {
        FPath = CachePath(FKurs.Digest);
        FStatus = TStatus::Ready;
        return FStatus;
    }
    // Rounds up: 1000 packed bytes in chunks of 400 give (1000 + 399) / 400 = 3 chunks.
    FCount = (FKurs.Packed + FKurs.Chunk - 1) / FKurs.Chunk;
    FStatus = TStatus::Fetching;
    // With nothing to ask for, no reply would ever lead to Finish, so it runs at once.
    if (FCount == 0)
        return Finish();
    return FStatus;
}

TKursabruf::TStatus TKursabruf::BeginStreamed(std::string_view Rest) {
    Begin(Rest);
    // Set after Begin, which clears the flag, and only when chunks are still to come.
    FStreamed = FStatus == TStatus::Fetching;
    return FStatus;
}

TKursabruf::TStatus TKursabruf::Streamed(std::string_view Rest) {
    if (FStatus != TStatus::Fetching || !FStreamed)
        return FStatus;
    // FWaiting then holds just this one number, so the chunk's own number must equal the count
    // received so far.
    if (FAsked < FCount)
        FWaiting.push_back(FAsked++); // as if asked for: Chunk checks the order
    return Chunk(Rest);
}

TKursabruf::TStatus TKursabruf::Await(std::string_view Rest) {
    Begin(Rest);
    FAwait = FStatus == TStatus::Fetching;
    return FStatus;
}

TKursabruf::TStatus TKursabruf::Arrived() {
    if (!Awaiting())
        return FStatus;
    FAwait = false;
    // The stream checked size and digest before it stored the file: not hashed twice.
    if (QFileInfo(QString::fromStdString(CachePath(FKurs.Digest))).isFile()) {
        FPath = CachePath(FKurs.Digest);
        FStatus = TStatus::Ready;
    } else {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1: die Daten sind unvollständig oder beschädigt."),
                  {Named()}));
    }
    return FStatus;
}

std::vector<std::string> TKursabruf::NextRequests() {
    std::vector<std::string> out;
    if (FHold || FStreamed || FAwait)
        return out;
    auto ask = [&](std::int64_t Index) {
        FWaiting.push_back(Index);
        out.push_back("GETCHUNK " + FKurs.Digest + " " + std::to_string(Index));
    };
    // Chunks put back by Busy go first and share the window of Ahead requests. With ten chunks the
    // first call asks for 0 to 7, and each reply then makes room for one more.
    while (FStatus == TStatus::Fetching && !FBusy.empty() && FWaiting.size() < std::size_t(Ahead)) {
        ask(FBusy.back());
        FBusy.pop_back();
    }
    while (FStatus == TStatus::Fetching && FAsked < FCount &&
           FWaiting.size() + FBusy.size() < std::size_t(Ahead))
        ask(FAsked++);
    return out;
}

void TKursabruf::Busy() {
    if (FStatus != TStatus::Fetching || FWaiting.empty())
        return;
    // A busy answer, like a chunk, belongs to the oldest request. FHold only stops new requests;
    // replies still on their way are taken by Chunk as usual.
    FBusy.push_back(FWaiting.front());
    FWaiting.pop_front();
    FHold = true;
}

std::vector<std::string> TKursabruf::Retry() {
    FHold = false;
    return NextRequests();
}

TKursabruf::TStatus TKursabruf::Chunk(std::string_view Rest) {
    if (FStatus != TStatus::Fetching)
        return FStatus;
    const auto index = Protokoll::ReadWhole<std::int64_t>(NextField(Rest));
    // FWaiting holds only numbers from 0 to FCount - 1, so this comparison also turns away
    // negative and too large ones.
    if (!index || FWaiting.empty() || *index != FWaiting.front()) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1: ein Teil kam außer der Reihe."), {Named()}));
        return FStatus;
    }
    FWaiting.pop_front();
    auto bytes = Kurspaket::FromBase64(Rest);
    // Only the last chunk may be shorter: of 1000 bytes in chunks of 400, number 2 must have
    // min(400, 1000 - 800) = 200.
    const std::int64_t expected = std::min(FKurs.Chunk, FKurs.Packed - *index * FKurs.Chunk);
    if (!bytes || std::int64_t(bytes->size()) != expected) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1: ein Teil ist beschädigt."), {Named()}));
        return FStatus;
    }
    FAhead.emplace(*index, std::move(*bytes));
    // Appends as far as the chunks join up. If 3 was busy and 4 came first, 4 waits in FAhead with
    // FGot at 3; once 3 arrives both are appended and FGot is 5.
    for (auto next = FAhead.find(FGot); next != FAhead.end(); next = FAhead.find(FGot)) {
        FData += next->second;
        FAhead.erase(next);
        ++FGot;
    }
    return FGot == FCount ? Finish() : FStatus;
}

TKursabruf::TStatus TKursabruf::Finish() {
    const auto file = Kurspaket::Unpack(FData, std::size_t(FKurs.Bytes));
    FData.clear();
    FData.shrink_to_fit();
    if (!file || std::int64_t(file->size()) != FKurs.Bytes) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1: die Daten sind unvollständig oder beschädigt."),
                  {Named()}));
        return FStatus;
    }
    // Checked before anything is written, so the cache gets no file whose name and contents
    // disagree.
    if (Kurspaket::Digest(*file) != FKurs.Digest) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung",
                                    "Bahn %1: die Prüfsumme stimmt nicht, die Bahn wird nicht verwendet."),
                  {Named()}));
        return FStatus;
    }
    if (FCacheDir.empty() || !QDir().mkpath(QString::fromStdString(FCacheDir))) {
        Fail(Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1 kann nicht gespeichert werden: kein Cache-Ordner."),
                  {Named()}));
        return FStatus;
    }
    // QSaveFile puts the file under its final name only on commit, so a write that breaks off
    // leaves no partial course there. Arrived relies on this, as it only looks whether the file
    // exists.
    QSaveFile out(QString::fromStdString(CachePath(FKurs.Digest)));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(file->data(), qint64(file->size())) != qint64(file->size()) || !out.commit()) {
        Fail(
            Text(QT_TRANSLATE_NOOP("Meldung", "Bahn %1 kann nicht im Cache gespeichert werden."), {Named()}));
        return FStatus;
    }
    FPath = CachePath(FKurs.Digest);
    FStatus = TStatus::Ready;
    return FStatus;
}

// Leaves FKurs alone, so the digest and name of a failed course can still be read.
void TKursabruf::Fail(const std::string& Error) {
    FError = Error;
    FData.clear();
    FAhead.clear();
    FWaiting.clear();
    FBusy.clear();
    FStatus = TStatus::Failed;
}
