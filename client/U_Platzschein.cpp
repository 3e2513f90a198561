/*
 * Keeps one token per server and nickname in an INI file. Load, Save and Forget derive the same
 * key from the pair and open the settings only for the one call, so no state but the file's name
 * lives between calls. Whenever the file is written, its permissions are set again afterwards.
 */
#include "U_Platzschein.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Addresses hold ':' and '/', nicknames any Latin-1 byte: neither may reach
// a settings key as syntax.
QString Key(const std::string& Server, const std::string& Nickname) {
    // The URL form of Base64 has no '/' or '+', and the '=' padding is left off. Server "a" with
    // nickname "b" becomes "platz/YQ_Yg", where the one '/' opens the settings group.
    const auto encode = [](const std::string& Text) {
        return QString::fromLatin1(QByteArray::fromStdString(Text).toBase64(QByteArray::Base64UrlEncoding |
                                                                            QByteArray::OmitTrailingEquals));
    };
    return QStringLiteral("platz/") + encode(Server) + QLatin1Char('_') + encode(Nickname);
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

TPlatzschein::TPlatzschein(QString FileName) : FFileName(std::move(FileName)) {
    if (FFileName.isEmpty())
        FFileName = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                        .filePath(QStringLiteral("puttpartie/Platzscheine.conf"));
}

std::optional<std::string> TPlatzschein::Load(const std::string& Server, const std::string& Nickname) {
    if (!QFile::exists(FFileName))
        return std::nullopt;
    const QVariant value = QSettings(FFileName, QSettings::IniFormat).value(Key(Server, Nickname));
    // An invalid value means that the key is absent: the file exists, but holds no token for this
    // pair.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void TPlatzschein::Save(const std::string& Server, const std::string& Nickname, const std::string& Token) {
    // The user's own before the first token is written to it.
    if (!QFile::exists(FFileName)) {
        QDir().mkpath(QFileInfo(FFileName).path());
        // Opening for writing creates an empty file, which gives the permissions something to
        // apply to before the token arrives.
        QFile file(FFileName);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(FFileName, OwnerOnly);
    {
        // The inner block ends the settings object before the permissions are set, so no later
        // write of its own can follow them.
        QSettings settings(FFileName, QSettings::IniFormat);
        settings.setValue(Key(Server, Nickname), QString::fromStdString(Token));
        settings.sync();
    }
    // QSettings writes a new file in place of the old one.
    QFile::setPermissions(FFileName, OwnerOnly);
}

void TPlatzschein::Forget(const std::string& Server, const std::string& Nickname) {
    if (!QFile::exists(FFileName))
        return;
    {
        QSettings settings(FFileName, QSettings::IniFormat);
        settings.remove(Key(Server, Nickname));
        settings.sync();
    }
    QFile::setPermissions(FFileName, OwnerOnly);
}
