// Course sets: a file, a folder with and without its list, and bad sets
// refused with the file and the reason.
#include "PeakBytes.h"
#include "TestCourse.h"
#include "U_Kurspaket.h"
#include "U_Kurssatz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Gives every test its own empty folder, which QTemporaryDir deletes afterwards. An ASSERT in a
// helper ends only that helper, so the test itself goes on after a failed write.
class TKurssatzTest : public ::testing::Test {
protected:
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    void Hole(const QString& Name) { ASSERT_TRUE(HoleCourse().save(Path(Name), "BMP")); }
    void Text(const QString& Name, const QByteArray& Bytes) {
        QFile f(Path(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    std::string Dir() const { return FDir.path().toStdString(); }

    QTemporaryDir FDir;
};

// A single file has no list to describe it: it gets par 3, its name without the extension as the
// hole's name, and its full file name as the title.
TEST_F(TKurssatzTest, OneFileIsASetOfOneHole) {
    Hole("kurs.bmp");
    const TKurssatz set = TKurssatz::Load(Path("kurs.bmp").toStdString());
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Hole(0).File, "kurs.bmp");
    EXPECT_EQ(set.Hole(0).Par, 3);
    EXPECT_EQ(set.Hole(0).Name, "kurs");
    EXPECT_EQ(set.Title(), "kurs.bmp");
    EXPECT_EQ(set.Hole(0).Course.Width(), 40);
}

TEST_F(TKurssatzTest, TheListGivesOrderParAndNames) {
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        Hole(n);
    // The comment and the blank line are skipped. The \r, the leading blanks, the tab and the
    // spaces around Lang must not reach a field, while the text after the par is the name even
    // with blanks in it. The list's order counts, not that of the file names.
    Text("bahnen.txt", "# comment\n\nc.bmp 2 Über den Berg\r\n  a.bmp\t5\n b.bmp 20   Lang  \n");
    const TKurssatz set = TKurssatz::Load(Dir());
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.Hole(0).File, "c.bmp");
    EXPECT_EQ(set.Hole(0).Par, 2);
    EXPECT_EQ(set.Hole(0).Name, "Über den Berg");
    EXPECT_EQ(set.Hole(1).Name, "a") << "a hole without a name is named after its file";
    EXPECT_EQ(set.Hole(1).Par, 5);
    EXPECT_EQ(set.Hole(2).Name, "Lang");
    EXPECT_EQ(set.Title(), QDir(FDir.path()).dirName().toStdString());
}

TEST_F(TKurssatzTest, WithoutListTheFilesPlayInNameOrderAtParThree) {
    for (const char* n : {"2-b.bmp", "10-c.bmp", "1-a.bmp"})
        Hole(n);
    Text("liesmich.txt", "not a hole");
    const TKurssatz set = TKurssatz::Load(Dir());
    ASSERT_EQ(set.Count(), 3);
    // The names sort as text: after the shared 1 the hyphen comes before 0, so 1-a precedes 10-c,
    // and 10-c precedes 2-b. Sorted by number, hole 10 would come last.
    EXPECT_EQ(set.Hole(0).File, "1-a.bmp");
    EXPECT_EQ(set.Hole(1).File, "10-c.bmp");
    EXPECT_EQ(set.Hole(2).File, "2-b.bmp");
    for (const TBahn& h : set.Holes())
        EXPECT_EQ(h.Par, 3);
}

// The digest and the packed bytes are those of the file as it lies on disk.
TEST_F(TKurssatzTest, EachHoleCarriesItsFilesDigestAndPackedBytes) {
    Hole("kurs.bmp");
    QFile f(Path("kurs.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string bytes = f.readAll().toStdString();
    const TKurssatz set = TKurssatz::Load(Path("kurs.bmp").toStdString());
    EXPECT_EQ(set.Hole(0).Digest, Kurspaket::Digest(bytes));
    EXPECT_EQ(set.Hole(0).Bytes, std::int64_t(bytes.size()));
    EXPECT_TRUE(Kurspaket::Unpack(set.Hole(0).Packed, bytes.size()) == bytes);
    // FindDigest returns a pointer to the set's own hole, not to a copy, and null for a digest no
    // hole has.
    EXPECT_EQ(set.FindDigest(set.Hole(0).Digest), &set.Hole(0));
    EXPECT_EQ(set.FindDigest(std::string(64, '0')), nullptr);
}

TEST_F(TKurssatzTest, ABadSetIsRefusedNamingTheFileAndTheReason) {
    struct TCase {
        QByteArray List; // empty: no list file
        std::vector<QString> Files;
        std::string File;   // named in the message
        std::string Reason; // in the message
    };
    const std::vector<TCase> cases = {
        {"a.bmp 0 Null\n",
         {"a.bmp"},
         "bahnen.txt\u201c, Zeile 1",
         "das Par ist keine ganze Zahl von 1 bis 20"},
        {"a.bmp 21\n", {"a.bmp"}, "Zeile 1", "von 1 bis 20"},
        {"a.bmp 3\na.bmp x\n", {"a.bmp"}, "Zeile 2", "das Par ist keine"},
        {"\n\na.bmp\n", {"a.bmp"}, "Zeile 3", "das Par fehlt"},
        {"../a.bmp 3\n", {"a.bmp"}, "Zeile 1", "der Dateiname ist nicht erlaubt"},
        {"a.png 3\n", {"a.bmp"}, "Zeile 1", "der Dateiname ist nicht erlaubt"},
        {"a.bmp 3 \xff\xfe\n", {"a.bmp"}, "Zeile 1", "kein gültiges UTF-8"},
        {"a.bmp 3 " + QByteArray(41, 'x') + "\n", {"a.bmp"}, "Zeile 1", "länger als 40 Zeichen"},
        {"a.bmp 3 a\tb\x01\n", {"a.bmp"}, "Zeile 1", "Steuerzeichen"},
        {"# nothing\n", {"a.bmp"}, "bahnen.txt", "keine Bahn eingetragen"},
        {"a.bmp 3\nfehlt.bmp 3\n", {"a.bmp"}, "fehlt.bmp", "Datei nicht gefunden"},
        {"kaputt.bmp 3\n", {"kaputt.bmp"}, "kaputt.bmp", "kann nicht geladen werden"},
        {"ohne-loch.bmp 3\n", {"ohne-loch.bmp"}, "ohne-loch.bmp", "kein Loch"},
        {"a.bmp 3\nleer.bmp 3\n", {"a.bmp", "leer.bmp"}, "Zeile 2: Bahn", "leere Datei, kein Bild"},
        {"", {"leer.bmp"}, "leer.bmp", "leere Datei, kein Bild"},
        {"", {}, "", "keine BMP-Datei und keine bahnen.txt"},
        {"", {"gut.bmp", "mit leer.bmp"}, "mit leer.bmp", "der Dateiname ist nicht erlaubt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.List.toStdString() + " / " + c.Reason);
        // A new folder for each case, so no file or list of one case is found in the next.
        QTemporaryDir dir;
        for (const QString& f : c.Files) {
            const QString path = dir.filePath(f);
            // kaputt.bmp starts with the letters BM of a bitmap but has no valid header; leer.bmp
            // has no bytes. All other names get a real image, so mit leer.bmp is refused for its
            // name alone.
            if (f == "kaputt.bmp" || f == "leer.bmp") {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(f == "kaputt.bmp" ? "BM broken" : "");
            } else {
                ASSERT_TRUE((f == "ohne-loch.bmp" ? SmallCourse() : HoleCourse()).save(path, "BMP"));
            }
        }
        if (!c.List.isEmpty()) {
            // The file object lives only in this block, so the list is closed and fully written
            // before Load reads it.
            QFile list(dir.filePath("bahnen.txt"));
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(c.List);
        }
        try {
            TKurssatz::Load(dir.path().toStdString());
            ADD_FAILURE() << "the set was loaded";
        } catch (const TCourseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.File), std::string::npos) << what;
            EXPECT_NE(what.find(c.Reason), std::string::npos) << what;
        }
    }
}

// No list line reaches a message: linked to a password file, the first
// line would be the secret.
TEST_F(TKurssatzTest, AListErrorNamesTheLineNeverItsText) {
    // The word stands in place of the file name, in place of the par, and inside one long field,
    // so a message that quoted any of these parts would show it.
    for (const QByteArray& list : {QByteArray("geheim-42\n"), QByteArray("a.bmp geheim-42\n"),
                                   QByteArray("root:geheim-42:19000:0:99999:7:::\n")}) {
        QTemporaryDir dir;
        ASSERT_TRUE(HoleCourse().save(dir.filePath("a.bmp"), "BMP"));
        QFile f(dir.filePath("bahnen.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
        // Closed by hand, since f is still in scope when Load reads the file and its bytes could
        // still be buffered.
        f.close();
        try {
            TKurssatz::Load(dir.path().toStdString());
            ADD_FAILURE() << "loaded " << list.toStdString();
        } catch (const TCourseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("bahnen.txt\u201c, Zeile 1"), std::string::npos) << what;
            EXPECT_EQ(what.find("geheim"), std::string::npos) << what;
        }
    }
}

// The list and the holes are read only from inside the folder, links
// resolved; a link inside the folder to a file inside it is fine.
TEST_F(TKurssatzTest, LinksOutOfTheFolderAreRefused) {
    QTemporaryDir outside;
    ASSERT_TRUE(HoleCourse().save(outside.filePath("fremd.bmp"), "BMP"));
    {
        QFile secret(outside.filePath("passwort"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("a.bmp 3 geheim-42\n"); // a valid list: only where it lies is wrong
    }
    struct TCase {
        const char* Name;
        std::vector<std::pair<QString, QString>> Links; // name in the folder -> target
        QByteArray List;                                // empty: no list file of its own
        std::string Error;                              // empty: the set loads
    };
    // Serves as a file name and as a link target. A relative target is resolved from the folder
    // the link lies in.
    const QString sub = QStringLiteral("teile/a.bmp");
    // The last case leaves the folder and comes back: both temporary folders lie side by side, so
    // going from outside to its parent and down by name ends in the test's folder again. It must
    // load, because the resolved target decides, not the way there.
    const std::vector<TCase> cases = {
        {"list linked outside",
         {{"bahnen.txt", outside.filePath("passwort")}},
         {},
         "bahnen.txt\u201c: liegt nicht"},
        {"list linked inside", {{"bahnen.txt", "liste.txt"}}, {}, ""},
        {"hole linked outside",
         {{"b.bmp", outside.filePath("fremd.bmp")}},
         "a.bmp 3\nb.bmp 2\n",
         "Zeile 2: Bahn"},
        {"hole linked to a device", {{"b.bmp", "/dev/zero"}}, "b.bmp 2\n", "Zeile 1: Bahn"},
        {"hole linked inside", {{"b.bmp", sub}}, "b.bmp 2\n", ""},
        {"found hole linked outside",
         {{"b.bmp", outside.filePath("fremd.bmp")}},
         {},
         "b.bmp\u201c: liegt nicht"},
        {"link out and back in",
         {{"b.bmp", outside.path() + "/../" + QDir(FDir.path()).dirName() + "/a.bmp"}},
         "b.bmp 2\n",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the last case left, links included, and removes the folder itself; mkpath
        // then makes it again together with teile, which has to exist before Hole(sub) writes
        // there.
        QDir(FDir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Path("teile")));
        Hole("a.bmp");
        Hole(sub);
        Text("liste.txt", "a.bmp 3 Verweis\n");
        if (!c.List.isEmpty())
            Text("bahnen.txt", c.List);
        for (const auto& [name, target] : c.Links)
            ASSERT_TRUE(QFile::link(target, Path(name))) << name.toStdString();
        try {
            // Getting past this line is right only for a case with no expected error; the catch
            // block checks the opposite.
            const TKurssatz set = TKurssatz::Load(Dir());
            EXPECT_EQ(c.Error, "") << "loaded";
        } catch (const TCourseError& e) {
            const std::string what = e.what();
            EXPECT_NE(c.Error, "") << what;
            EXPECT_NE(what.find(c.Error), std::string::npos) << what;
            EXPECT_EQ(what.find("geheim"), std::string::npos) << what;
        }
    }
}

TEST_F(TKurssatzTest, APathThatIsNothingIsRefused) {
    try {
        TKurssatz::Load(Path("fehlt").toStdString());
        ADD_FAILURE() << "loaded";
    } catch (const TCourseError& e) {
        EXPECT_NE(std::string(e.what()).find("fehlt\u201c: nicht gefunden"), std::string::npos) << e.what();
    }
}

TEST(Kurspaket, UnpackRefusesBrokenTruncatedTrailingAndOversizedStreams) {
    std::string bytes(100000, 'x');
    // Every seventh byte becomes a letter from a to m, so the data is not one single run of x.
    for (std::size_t i = 0; i < bytes.size(); i += 7)
        bytes[i] = char('a' + i % 13);
    const std::string packed = Kurspaket::Pack(bytes);
    EXPECT_TRUE(Kurspaket::Unpack(packed, bytes.size()) == bytes);
    EXPECT_FALSE(Kurspaket::Unpack(packed, bytes.size() - 1)) << "more than allowed";
    EXPECT_FALSE(Kurspaket::Unpack(packed.substr(0, packed.size() - 1), bytes.size())) << "cut";
    EXPECT_FALSE(Kurspaket::Unpack(packed + "x", bytes.size())) << "bytes after the end";
    std::string flipped = packed;
    // The last byte belongs to the checksum that ends a zlib stream. The data before it still
    // unpacks, so only comparing the checksum can find the change.
    flipped[packed.size() - 1] ^= 0x55;
    EXPECT_FALSE(Kurspaket::Unpack(flipped, bytes.size())) << "checksum";
    EXPECT_FALSE(Kurspaket::Unpack("", 10));
}

// A stream of Zeros zero bytes, compressed a piece at a time.
std::string ZeroBomb(std::size_t Zeros) {
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char buf[65536];
    // Feeds the same block of 1 MiB over and over, so 200 MiB take 200 rounds and never lie in
    // memory at once.
    for (std::size_t left = Zeros;;) {
        const std::size_t piece = std::min(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(piece);
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // room in buf.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

// Rule: unpacking holds at most the announced size and a small bound,
// whatever the stream inflates to (a bomb of 200 MB against 8 MB announced).
TEST(Kurspaket, UnpackNeverHoldsMoreThanTheAnnouncedSize) {
    // 8 MiB is 8,388,608 bytes, and slack allows 65,536 more. A result buffer that doubled its way
    // to 16 MiB would break the bound.
    constexpr std::size_t announced = 8u << 20;
    constexpr std::int64_t slack = 64 * 1024;
    const std::string bomb = ZeroBomb(200u << 20);
    const std::string course = ZeroBomb(announced);
    ASSERT_LT(bomb.size(), 1u << 20);

    // Start comes after both streams are built, so their bytes belong to the baseline and only
    // what is allocated from here on counts.
    PeakBytes::Start();
    EXPECT_FALSE(Kurspaket::Unpack(bomb, announced));
    EXPECT_LE(PeakBytes::Peak(), std::int64_t(announced) + slack) << "against the bomb";

    PeakBytes::Start();
    const auto whole = Kurspaket::Unpack(course, announced);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), announced);
    EXPECT_LE(PeakBytes::Peak(), std::int64_t(announced) + slack) << "a course of exactly that size";
}

TEST(Kurspaket, Base64ReadsOnlyItsOwnSpelling) {
    // Three bytes make four characters: abc gives YWJj, and the single d left over gives ZA with
    // two padding signs.
    EXPECT_EQ(Kurspaket::ToBase64("abcd"), "YWJjZA==");
    EXPECT_EQ(Kurspaket::FromBase64("YWJjZA=="), "abcd");
    EXPECT_EQ(Kurspaket::FromBase64(""), "");
    EXPECT_EQ(Kurspaket::FromBase64("YWJjZGU="), "abcde");
    // Every byte value in every position of the last group, one and two padding signs.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // The lengths run from 256 down to 251, so the last group holds one, three and two bytes in
    // turn, which gives two, no and one padding sign.
    for (std::size_t cut = 0; cut < 6; ++cut) {
        const std::string bytes = all.substr(cut);
        EXPECT_EQ(Kurspaket::FromBase64(Kurspaket::ToBase64(bytes)), bytes) << cut;
    }
    // Each byte string has one spelling only. In YWJjZB== and YWJjZGV= the last letter carries
    // bits that belong to no byte; a lenient reader would drop them and return abcd and abcde. The
    // others have wrong or missing padding, blanks, line ends, foreign signs or text after the
    // padding.
    for (const char* bad : {"YWJjZA", "YWJj ZA==", "YWJjZA=?", "YWJjZB==", "YWJjZGV=", "YWJjZA=A", "YW=jZA==",
                            "YWJjZA==YWJj", "====", "A===", "YW-j", "YW_j", "YWJj\n", "YWJjZA==\n"})
        EXPECT_EQ(Kurspaket::FromBase64(bad), std::nullopt) << bad;
    EXPECT_TRUE(Kurspaket::IsDigest(Kurspaket::Digest("")));
    EXPECT_EQ(Kurspaket::Digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The length is right, but a digest is written in lower case.
    EXPECT_FALSE(Kurspaket::IsDigest(std::string(64, 'A')));
    EXPECT_FALSE(Kurspaket::IsDigest("../etc"));
}

} // namespace
