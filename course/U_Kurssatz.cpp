/*
 * Turns a path into a checked set of holes that are held in memory. Load reduces a list file or a
 * folder scan to entries, builds one itself for a single file, and passes them in playing order to
 * LoadHole, which reads, decodes, checks, hashes and packs one hole. File names pass SafeFileName
 * before a path is built from them, and in a folder links are resolved before anything is read.
 * Refusals are thrown as TCourseError, mostly through Fail, so the caller gets a complete set or
 * none.
 */
#include "U_Kurssatz.h"

#include "U_Datei.h"
#include "U_Kurspaket.h"
#include "U_Kurstext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <unistd.h>

namespace {

// The largest BMP file the decoder can use, with room for headers.
constexpr qint64 MaxHoleFileBytes = 4096LL * 4096 * 4 + 64 * 1024;

const char* const NotAllowed = QT_TRANSLATE_NOOP(
    "Kurs", "der Dateiname ist nicht erlaubt (Buchstaben, Ziffern, „.“, „_“, „-“, Endung .bmp)");

// Being noreturn, it lets callers use a value straight after the check that guards it, with no
// else branch.
[[noreturn]] void Fail(const std::string& What, const std::string& Reason) {
    throw TCourseError(What + ": " + Reason);
}

std::string SetText(const std::string& Path) {
    return Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Kurs „%1“"), {Path});
}

std::string ListText(const std::string& Path) {
    return Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Bahnenliste „%1“"), {Path});
}

// A regular file read whole, at most Max bytes; Name says what it is in messages.
std::string ReadFile(const QString& Path, qint64 Max, const std::string& Name) {
    const QFileInfo info(Path);
    if (!info.exists())
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei nicht gefunden")));
    // Only regular files: opening a FIFO or a device could block or never end.
    if (!info.isFile())
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "keine gewöhnliche Datei")));
    // QFileInfo caches what it has looked up, so this limit, the read length and the growth test
    // below all work with the same size.
    if (info.size() > Max)
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei zu groß")));
    // Opened without blocking and checked again: a FIFO put in its place meanwhile is refused too.
    std::string refusal;
    const int fd = OpenRegularFile(Path.toStdString(), refusal);
    if (fd < 0)
        Fail(Name, refusal);
    QFile file;
    // After a successful open the QFile owns the descriptor and closes it on every way out,
    // including a throw. If open fails, ownership has not passed, hence the explicit close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht geöffnet werden")));
    }
    // read(n) reserves n bytes at once: ask for what the file holds, one more
    // to see it grow, never the whole cap.
    const QByteArray data = file.read(info.size() + 1);
    if (file.error() != QFileDevice::NoError)
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht gelesen werden")));
    // With a size of 1000, up to 1001 bytes are asked for; getting 1001 means the file grew after
    // its size was taken, so the data may be a mix of old and new.
    if (data.size() > info.size())
        Fail(Name, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei ändert sich beim Lesen")));
    return data.toStdString();
}

std::string_view Trim(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
        S.remove_prefix(1);
    // The '\r' is dropped only at the end, which makes lists with CRLF line ends read like those
    // with plain LF.
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r'))
        S.remove_suffix(1);
    return S;
}

// The first word of S, and S after it.
std::string_view NextWord(std::string_view& S) {
    // Leading blanks go first because the previous call leaves S starting at the separator: "a.bmp
    // 4 Foo" gives "a.bmp" and leaves " 4 Foo". With nothing left the word is empty, which
    // ParseList takes as a missing par.
    S = Trim(S);
    std::size_t end = 0;
    while (end < S.size() && S[end] != ' ' && S[end] != '\t')
        ++end;
    const std::string_view word = S.substr(0, end);
    S.remove_prefix(end);
    return word;
}

// File must have passed SafeFileName, which guarantees at least five characters; with fewer than
// four the subtraction would wrap around. "a.bmp" gives "a".
std::string BaseName(std::string_view File) {
    return std::string(File.substr(0, File.size() - 4));
}

const char* const Outside =
    QT_TRANSLATE_NOOP("Kurs", "liegt nicht im Kursordner (ein Verweis nach außen oder keine Datei)");

// Path inside the set's folder with its links resolved; refused as What otherwise.
QString Inside(const QDir& Dir, const QString& Path, const std::string& What) {
    // Both sides are resolved by ResolveInside, so a set folder that is itself reached through a
    // link still matches its own files.
    const auto resolved = ResolveInside(Dir.absolutePath().toStdString(), Path.toStdString());
    if (!resolved)
        Fail(What, Kurstext::Text(Outside));
    return QString::fromStdString(*resolved);
}

// A hole of a folder (InFolder) is read only from inside it; List names the
// list file for an entry's line.
TBahn LoadHole(const QDir& Dir, const TBahnEintrag& Entry, bool InFolder, const std::string& List = {}) {
    // Messages show this unresolved path, the one the user knows, while reading may go through the
    // resolved one.
    const QString path = Dir.filePath(QString::fromStdString(Entry.File));
    const std::string shown = path.toStdString();
    std::string what = Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Bahn „%1“"), {shown});
    if (Entry.Line > 0)
        what = Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "%1, Zeile %2"),
                              {ListText(List), std::to_string(Entry.Line)}) +
               ": " + what;
    TBahn hole;
    hole.File = Entry.File;
    hole.Par = Entry.Par;
    hole.Name = Entry.Name.empty() ? BaseName(Entry.File) : Entry.Name;
    // A missing file is reported as missing, by ReadFile.
    const QString source = InFolder && QFileInfo::exists(path) ? Inside(Dir, path, what) : path;
    // Decoded from the bytes that were read: the digest served is the course played.
    const std::string bytes = ReadFile(source, MaxHoleFileBytes, what);
    if (bytes.empty())
        Fail(what, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "leere Datei, kein Bild")));
    hole.Course.LoadCourseBytes(bytes, shown);
    if (hole.Course.Width() == 0)
        Fail(what, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "leeres Bild")));
    // A single file skips these checks and may also be a link to anywhere; only holes of a folder
    // must have a hole and a usable tee.
    if (InFolder) {
        if (!hole.Course.HasHole())
            Fail(what, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "kein Loch (kein magentafarbenes Pixel)")));
        const TBallPos tee = hole.Course.GetStartPos();
        if (hole.Course.IsWallAt(tee.X, tee.Y))
            Fail(what, Kurstext::Text(QT_TRANSLATE_NOOP(
                           "Kurs", "der Abschlag (das schwarze Pixel) fehlt oder liegt in der Wand")));
    }
    // Hashing and packing come last, so a refused hole costs neither, and a later download can use
    // the stored result.
    hole.Bytes = std::int64_t(bytes.size());
    hole.Digest = Kurspaket::Digest(bytes);
    hole.Packed = Kurspaket::Pack(bytes);
    return hole;
}

} // namespace

bool TKurssatz::SafeFileName(std::string_view Name) {
    // Five is one character plus the extension. Since '/' is not among the allowed characters and
    // a leading dot is refused, a name can neither leave the folder nor be hidden.
    if (Name.size() < 5 || Name.size() > 64 || Name.front() == '.')
        return false;
    for (const char c : Name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    std::string ext(Name.substr(Name.size() - 4));
    // Setting bit 0x20 lowers ASCII letters ('B' 0x42 becomes 'b' 0x62) and leaves '.' (0x2E) as
    // it is, so ".BMP" and ".Bmp" pass too, whatever the locale.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return char(c | 0x20); });
    return ext == ".bmp";
}

std::vector<TBahnEintrag> TKurssatz::ParseList(std::string_view Text, const std::string& ListName) {
    std::vector<TBahnEintrag> out;
    int number = 0;
    while (!Text.empty()) {
        const std::size_t lf = Text.find('\n');
        std::string_view line = Trim(Text.substr(0, lf));
        // Without a final newline the rest of the text is the last line; with one, the loop ends
        // there and no empty extra line is counted.
        Text.remove_prefix(lf == std::string_view::npos ? Text.size() : lf + 1);
        // Counted before blank lines and comments are skipped, so that messages give the line
        // number an editor shows.
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "%1, Zeile %2"),
                                                 {ListText(ListName), std::to_string(number)});
        TBahnEintrag e;
        const std::string_view file = NextWord(line);
        if (!SafeFileName(file))
            Fail(where, Kurstext::Text(NotAllowed));
        e.File = file;
        e.Line = number;
        const std::string_view par = NextWord(line);
        if (par.empty())
            Fail(where, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "das Par fehlt")));
        int value = 0;
        for (const char c : par) {
            // Testing value before it is multiplied keeps it at 209 or less (20 * 10 + 9), so a
            // long row of digits cannot overflow. "200" leaves the loop as 200 and fails the range
            // test; "2000" stops at its fourth digit. Signs are refused, leading zeros are not:
            // "04" is 4.
            if (c < '0' || c > '9' || value > MaxPar) {
                value = -1;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > MaxPar)
            Fail(where, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "das Par ist keine ganze Zahl von 1 bis %1"),
                                       {std::to_string(MaxPar)}));
        e.Par = value;
        // The rest of the line, inner spaces included. It may be empty; LoadHole then uses the
        // file name without its extension.
        const std::string_view name = Trim(line);
        // The decoded text serves only the checks below; the entry keeps the original UTF-8 bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(QByteArrayView(name.data(), qsizetype(name.size())));
        if (utf8.hasError())
            Fail(where, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "der Name ist kein gültiges UTF-8")));
        // QString counts UTF-16 units, so a character beyond U+FFFF, such as many emoji, counts as
        // two.
        if (decoded.size() > MaxNameChars)
            Fail(where, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "der Name ist länger als %1 Zeichen"),
                                       {std::to_string(MaxNameChars)}));
        // This also refuses a tab inside the name, since Trim removes tabs only at the ends.
        for (const QChar c : decoded)
            if (c.category() == QChar::Other_Control)
                Fail(where, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "der Name enthält ein Steuerzeichen")));
        e.Name = name;
        out.push_back(std::move(e));
        // Stops at entry 37, before the rest of the list is parsed and before any hole is loaded.
        if (int(out.size()) > MaxHoles)
            Fail(ListText(ListName),
                 Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "mehr als %1 Bahnen"), {std::to_string(MaxHoles)}));
    }
    if (out.empty())
        Fail(ListText(ListName), Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "keine Bahn eingetragen")));
    return out;
}

TKurssatz TKurssatz::Load(const std::string& Path) {
    const QString path = QString::fromStdString(Path);
    const QFileInfo info(path);
    TKurssatz set;
    set.FTitle = info.fileName().toStdString();
    if (!info.exists())
        // Said to whoever started the server where nothing was found: how to name a course.
        Fail(SetText(Path),
             Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "nicht gefunden")) + "; " +
                 Kurstext::Text(QT_TRANSLATE_NOOP(
                     "Kurs",
                     "einen Kurs nennt --course DATEI.bmp oder --course ORDNER (ein Ordner mit Bahnen)")));
    if (!info.isDir()) {
        const std::string file = info.fileName().toStdString();
        if (!SafeFileName(file))
            Fail(SetText(Path), Kurstext::Text(NotAllowed));
        // One file plays as it always did: no checks beyond loading it.
        set.FHoles.push_back(LoadHole(info.absoluteDir(), TBahnEintrag{file, DefaultPar, {}}, false));
        return set;
    }
    const QDir dir(path);
    // Replaces the title set above, because fileName() is empty for a path with a trailing slash
    // such as "platz/".
    set.FTitle = QDir(info.absoluteFilePath()).dirName().toStdString();
    std::vector<TBahnEintrag> entries;
    const QString list = dir.filePath(QLatin1String(ListFile.data(), qsizetype(ListFile.size())));
    std::string listShown;
    // exists() follows links, so a dangling list link would look like no list and the folder would
    // be scanned instead. The isSymLink() test sends it to Inside, which refuses it.
    if (QFileInfo(list).exists() || QFileInfo(list).isSymLink()) {
        listShown = list.toStdString();
        const QString source = Inside(dir, list, ListText(listShown));
        entries = ParseList(ReadFile(source, MaxListBytes, ListText(listShown)), listShown);
    } else {
        const QStringList names =
            dir.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.BMP")}, QDir::Files);
        std::vector<std::string> files;
        for (const QString& n : names)
            files.push_back(n.toStdString());
        // Plain byte order, the same under any locale, decides the playing order: "10.bmp" comes
        // before "2.bmp" and "B.bmp" before "a.bmp".
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        for (const std::string& f : files) {
            // One badly named BMP refuses the whole folder; skipping it would silently shorten the
            // course.
            if (!SafeFileName(f))
                Fail(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Bahn „%1“"),
                                    {dir.filePath(QString::fromStdString(f)).toStdString()}),
                     Kurstext::Text(NotAllowed));
            entries.push_back(TBahnEintrag{f, DefaultPar, {}});
        }
        if (entries.empty())
            Fail(SetText(Path), Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "keine BMP-Datei und keine %1"),
                                               {std::string(ListFile)}));
        // Checked before the loop below, so an overfull folder fails without decoding a single
        // image.
        if (int(entries.size()) > MaxHoles)
            Fail(SetText(Path),
                 Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "mehr als %1 Bahnen"), {std::to_string(MaxHoles)}));
    }
    for (const TBahnEintrag& e : entries)
        set.FHoles.push_back(LoadHole(dir, e, true, listShown));
    return set;
}

// A file listed twice yields two holes with one digest; the first is returned, and its bytes are
// the same, though its par and name may differ. The pointer refers into FHoles and is valid only
// as long as the set's holes stay in place.
const TBahn* TKurssatz::FindDigest(std::string_view Digest) const {
    for (const TBahn& h : FHoles)
        if (h.Digest == Digest)
            return &h;
    return nullptr;
}
