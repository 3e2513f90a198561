// The servers played last, newest first, kept in the client's settings:
// the login offers them again. Widget-free.
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class TZuletzt {
public:
    static constexpr int MaxEntries = 10;

    struct TEintrag {
        QString Address; // as the login box takes it ("host:port", "[IPv6]:port")
        QString Table;   // empty: the server's default table
        QDateTime When;  // the last join there, UTC
        bool operator==(const TEintrag&) const = default;
    };

    // Reads the list from the settings file; a damaged entry is left out.
    explicit TZuletzt(QString SettingsFile);

    const std::vector<TEintrag>& Entries() const { return FEntries; }
    // A join at Address and Table: that entry goes to the front (once), the
    // oldest beyond MaxEntries goes; written at once.
    void Played(const QString& Address, const QString& Table, const QDateTime& When);
    // Index out of range: nothing.
    void Remove(int Index);

private:
    void Save() const;

    QString FFile;
    std::vector<TEintrag> FEntries;
};
