#include "U_Kursabruf.h"

#include "U_Datei.h"
#include "U_Kurspaket.h"
#include "U_Zahlen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

// A wire text shown to the user: printable ASCII only, the rest as '?'.
std::string Shown(std::string_view Text) {
    std::string out;
    for (const char c : Text.substr(0, 64))
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

std::string_view NextField(std::string_view& Rest) {
    const std::size_t space = Rest.find(' ');
    const std::string_view field = Rest.substr(0, space);
    Rest = space == std::string_view::npos ? std::string_view() : Rest.substr(space + 1);
    return field;
}

} // namespace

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
    return "Bahn \u201E" + Shown(FKurs.File) + "\u201C";
}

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
    FPath.clear();
    FError.clear();
    if (!ParseCourse(Rest, FKurs)) {
        FKurs = {};
        Fail("Die Beschreibung der Bahn vom Server ist unlesbar.");
        return FStatus;
    }
    if (FKurs.Width > MaxSide || FKurs.Height > MaxSide || FKurs.Width * FKurs.Height * 4 > MaxDecodedBytes ||
        FKurs.Bytes > MaxDecodedBytes) {
        Fail(Named() + " ist zu gro\u00DF (" + std::to_string(FKurs.Width) + " \u00D7 " +
             std::to_string(FKurs.Height) + " Pixel, " + std::to_string(FKurs.Bytes >> 20) +
             " MiB): dieses Programm l\u00E4dt h\u00F6chstens 8192 \u00D7 8192 Pixel und 256 MiB.");
        return FStatus;
    }
    // zlib never grows data by more than a small fraction.
    if (FKurs.Packed > FKurs.Bytes + FKurs.Bytes / 100 + 1024 || FKurs.Chunk > 64 * 1024) {
        Fail("Die Beschreibung der Bahn vom Server ist unstimmig.");
        return FStatus;
    }
    if (Cached(FKurs.Digest)) {
        FPath = CachePath(FKurs.Digest);
        FStatus = TStatus::Ready;
        return FStatus;
    }
    FCount = (FKurs.Packed + FKurs.Chunk - 1) / FKurs.Chunk;
    FStatus = TStatus::Fetching;
    if (FCount == 0)
        return Finish();
    return FStatus;
}

std::vector<std::string> TKursabruf::NextRequests() {
    std::vector<std::string> out;
    if (FHold)
        return out;
    auto ask = [&](std::int64_t Index) {
        FWaiting.push_back(Index);
        out.push_back("GETCHUNK " + FKurs.Digest + " " + std::to_string(Index));
    };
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
    if (!index || FWaiting.empty() || *index != FWaiting.front()) {
        Fail(Named() + ": ein Teil kam au\u00DFer der Reihe.");
        return FStatus;
    }
    FWaiting.pop_front();
    auto bytes = Kurspaket::FromBase64(Rest);
    const std::int64_t expected = std::min(FKurs.Chunk, FKurs.Packed - *index * FKurs.Chunk);
    if (!bytes || std::int64_t(bytes->size()) != expected) {
        Fail(Named() + ": ein Teil ist besch\u00E4digt.");
        return FStatus;
    }
    FAhead.emplace(*index, std::move(*bytes));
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
        Fail(Named() + ": die Daten sind unvollst\u00E4ndig oder besch\u00E4digt.");
        return FStatus;
    }
    if (Kurspaket::Digest(*file) != FKurs.Digest) {
        Fail(Named() + ": die Pr\u00FCfsumme stimmt nicht, die Bahn wird nicht verwendet.");
        return FStatus;
    }
    if (FCacheDir.empty() || !QDir().mkpath(QString::fromStdString(FCacheDir))) {
        Fail(Named() + " kann nicht gespeichert werden: kein Cache-Ordner.");
        return FStatus;
    }
    QSaveFile out(QString::fromStdString(CachePath(FKurs.Digest)));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(file->data(), qint64(file->size())) != qint64(file->size()) || !out.commit()) {
        Fail(Named() + " kann nicht im Cache gespeichert werden.");
        return FStatus;
    }
    FPath = CachePath(FKurs.Digest);
    FStatus = TStatus::Ready;
    return FStatus;
}

void TKursabruf::Fail(const std::string& Error) {
    FError = Error;
    FData.clear();
    FAhead.clear();
    FWaiting.clear();
    FBusy.clear();
    FStatus = TStatus::Failed;
}
