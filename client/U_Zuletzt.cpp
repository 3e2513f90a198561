/*
 * Keeps the list in memory and mirrors it in an INI file: the constructor loads and filters it
 * once, and each change rewrites the whole stored array.
 */
#include "U_Zuletzt.h"

#include "U_Ziel.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString Group = QStringLiteral("Zuletzt");

} // namespace

TZuletzt::TZuletzt(QString SettingsFile) : FFile(std::move(SettingsFile)) {
    QSettings settings(FFile, QSettings::IniFormat);
    const int size = settings.beginReadArray(Group);
    // The limit counts kept entries, so skipped ones take no place from later good ones.
    for (int i = 0; i < size && int(FEntries.size()) < MaxEntries; ++i) {
        settings.setArrayIndex(i);
        TEintrag e{settings.value(QStringLiteral("Adresse")).toString(),
                   settings.value(QStringLiteral("Tisch")).toString(),
                   settings.value(QStringLiteral("Zeit")).toDateTime()};
        // A hand-edited file: what the login could not use is not offered.
        const Ziel::TZiel ziel = Ziel::Parse(e.Address.toStdString(), 1);
        // Only the parser's verdict matters, so the default port 1 is never stored; a missing or
        // unreadable time also drops the entry.
        if (!ziel.Error.empty() || !e.When.isValid())
            continue;
        if (std::find(FEntries.begin(), FEntries.end(), e) == FEntries.end())
            FEntries.push_back(std::move(e));
    }
    settings.endArray();
}

void TZuletzt::Played(const QString& Address, const QString& Table, const QDateTime& When) {
    // Removes every match, as loaded entries may share address and table but differ in time, which
    // == compares too.
    FEntries.erase(
        std::remove_if(FEntries.begin(), FEntries.end(),
                       [&](const TEintrag& e) { return e.Address == Address && e.Table == Table; }),
        FEntries.end());
    FEntries.insert(FEntries.begin(), TEintrag{Address, Table, When.toUTC()});
    // With ten entries, a new pair makes eleven and the last is cut.
    if (int(FEntries.size()) > MaxEntries)
        FEntries.resize(std::size_t(MaxEntries));
    Save();
}

void TZuletzt::Remove(int Index) {
    if (Index < 0 || Index >= int(FEntries.size()))
        return;
    FEntries.erase(FEntries.begin() + Index);
    Save();
}

void TZuletzt::Save() const {
    QSettings settings(FFile, QSettings::IniFormat);
    // Clears the old array first: after shrinking from three entries to two, the third's keys
    // would otherwise stay in the file.
    settings.remove(Group);
    settings.beginWriteArray(Group, int(FEntries.size()));
    for (int i = 0; i < int(FEntries.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("Adresse"), FEntries[std::size_t(i)].Address);
        settings.setValue(QStringLiteral("Tisch"), FEntries[std::size_t(i)].Table);
        settings.setValue(QStringLiteral("Zeit"), FEntries[std::size_t(i)].When);
    }
    settings.endArray();
}
