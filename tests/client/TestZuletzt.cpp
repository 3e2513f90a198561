// The servers played last: newest first, each once, at most ten, kept across runs.
#include "U_Zuletzt.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Joins each entry as address/table in list order, so one comparison checks order, count and
// table; an entry without a table ends in a slash.
QStringList Addresses(const TZuletzt& List) {
    QStringList out;
    for (const TZuletzt::TEintrag& e : List.Entries())
        out << e.Address + "/" + e.Table;
    return out;
}

TEST(Zuletzt, NewestFirstOnceEachAtMostTenAndKept) {
    const QTemporaryDir dir;
    const QString file = dir.filePath("Puttpartie.conf");
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    {
        TZuletzt list(file);
        EXPECT_TRUE(list.Entries().empty());
        // Twelve plays against a limit of ten: h1 and h2 fall out, leaving h12 down to h3.
        for (int i = 1; i <= 12; ++i)
            list.Played(QString("h%1:3000").arg(i), {}, t0.addSecs(i));
        list.Played("h5:3000", {}, t0.addSecs(100));      // again: to the front, once
        // The eleventh entry pushes out the oldest, h3, so h4 is now last.
        list.Played("h5:3000", "tisch", t0.addSecs(101)); // another table is another entry
        // Index 0 is the newest, so this takes out h5 without a table and leaves nine; the two
        // indexes after it are out of range and must change nothing.
        list.Remove(1);
        list.Remove(99);
        list.Remove(-1);
        EXPECT_EQ(Addresses(list), (QStringList{"h5:3000/tisch", "h12:3000/", "h11:3000/", "h10:3000/",
                                                "h9:3000/", "h8:3000/", "h7:3000/", "h6:3000/", "h4:3000/"}));
    }
    // The first list is already destroyed, so these entries can only come from the file.
    const TZuletzt again(file);
    ASSERT_EQ(again.Entries().size(), 9u);
    EXPECT_EQ(again.Entries()[0].When, t0.addSecs(101));
    EXPECT_EQ(again.Entries()[8].Address, "h4:3000");
}

// A file edited by hand: what the login could not use is not offered.
TEST(Zuletzt, DamagedEntriesAreLeftOut) {
    const QTemporaryDir dir;
    const QString file = dir.filePath("Puttpartie.conf");
    {
        // QSettings writes its changes out at the latest when destroyed, so this scope must end
        // before the list reads the file.
        QSettings s(file, QSettings::IniFormat);
        s.beginWriteArray("Zuletzt");
        const char* rows[][2] = {{"gut:3000", "2027-01-03T12:00:00Z"},
                                 {"", "2027-01-03T12:00:00Z"},
                                 {"a b:3000", "2027-01-03T12:00:00Z"},
                                 {"gut:99999", "2027-01-03T12:00:00Z"},
                                 {"auch.gut:4000", "gestern"}};
        for (int i = 0; i < 5; ++i) {
            s.setArrayIndex(i);
            s.setValue("Adresse", rows[i][0]);
            // "gestern" is no ISO date and gives an invalid QDateTime, so the last row fails by
            // its time alone.
            s.setValue("Zeit", QDateTime::fromString(rows[i][1], Qt::ISODate));
        }
        s.endArray();
    }
    EXPECT_EQ(Addresses(TZuletzt(file)), QStringList{"gut:3000/"});
}

} // namespace
