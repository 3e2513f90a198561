// The rejoin tokens on disk: one file in the client's data folder, readable
// by the user only, a token per server and nickname. A restarted client
// (or one that crashed) finds its token there and gets its ball back.
#pragma once

#include "U_Sitzung.h"

#include <QString>

class TPlatzschein : public TSitzung::TTokenSpeicher {
public:
    // Empty: $XDG_DATA_HOME/puttpartie/Platzscheine.conf.
    explicit TPlatzschein(QString FileName = {});
    std::optional<std::string> Load(const std::string& Server, const std::string& Nickname) override;
    void Save(const std::string& Server, const std::string& Nickname, const std::string& Token) override;
    void Forget(const std::string& Server, const std::string& Nickname) override;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
};
