/*
 * Loads a folder of web files into memory and answers path lookups from there, so that a request
 * never touches the disk. FromFolder fills the map through Add, which derives the content type
 * from the path's ending, and Find looks a request path up in it. Beside the files stands a list
 * of proxy addresses: SetTrustedProxies stores them as CanonicalAddress spells them. Trusts
 * compares plain text, so its argument must be in that spelling too.
 */
#include "U_WebSite.h"

#include "U_Sprache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>

namespace {

std::string TypeOf(std::string_view Name) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
    };
    // The comparison is case-sensitive: "/logo.png" is an image, "/LOGO.PNG" falls through to the
    // general type.
    for (const auto& [ext, type] : types)
        if (Name.size() >= ext.size() && Name.substr(Name.size() - ext.size()) == ext)
            return std::string(type);
    return "application/octet-stream";
}

} // namespace

TWebSite TWebSite::FromFolder(const std::string& Folder) {
    const QDir dir(QString::fromStdString(Folder));
    if (!dir.exists())
        throw std::runtime_error(
            Protokoll::Translated("Server", QT_TRANSLATE_NOOP("Server", "Web-Ordner %1 fehlt"), {Folder}));
    TWebSite site;
    std::size_t total = 0;
    // Subfolders are not entered, and without QDir::Hidden hidden files are left out.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(Protokoll::Translated(
                "Server", QT_TRANSLATE_NOOP("Server", "Web-Datei %1 kann nicht gelesen werden"),
                {info.absoluteFilePath().toStdString()}));
        // Counted before the read, so that the file that passes the limit is refused without being
        // loaded. Exactly MaxBytes still passes.
        total += std::size_t(info.size());
        if (total > MaxBytes)
            throw std::runtime_error(Protokoll::Translated(
                "Server", QT_TRANSLATE_NOOP("Server", "Web-Ordner %1 ist größer als %2 MiB"),
                {Folder, std::to_string(MaxBytes >> 20)}));
        const QByteArray body = file.readAll();
        site.Add("/" + info.fileName().toStdString(), body.toStdString());
    }
    // Find turns "/" into "/index.html", so this tests for that file.
    if (!site.Find("/"))
        throw std::runtime_error(Protokoll::Translated(
            "Server", QT_TRANSLATE_NOOP("Server", "Web-Ordner %1 hat keine index.html"), {Folder}));
    return site;
}

void TWebSite::Add(std::string Path, std::string Body) {
    std::string type = TypeOf(Path);
    // The type is worked out first because Path is moved from here. A path added twice keeps the
    // later body.
    FFiles[std::move(Path)] = TFile{std::move(type), std::move(Body)};
}

// The result points into the map and stays valid until that entry is replaced or the site goes.
const TWebSite::TFile* TWebSite::Find(std::string_view Path) const {
    if (const auto q = Path.find_first_of("?#"); q != std::string_view::npos)
        Path = Path.substr(0, q);
    if (Path == "/")
        Path = "/index.html";
    // The key must match exactly: nothing is percent-decoded and no "." or ".." is resolved.
    const auto it = FFiles.find(Path);
    return it == FFiles.end() ? nullptr : &it->second;
}

void TWebSite::SetTrustedProxies(const std::vector<std::string>& Addresses) {
    FProxies.clear();
    for (const std::string& a : Addresses) {
        std::string canonical = CanonicalAddress(a);
        if (canonical.empty())
            throw std::runtime_error(Protokoll::Translated(
                "Server", QT_TRANSLATE_NOOP("Server", "„%1“ ist keine IPv4- oder IPv6-Adresse"), {a}));
        FProxies.push_back(std::move(canonical));
    }
}

bool TWebSite::Trusts(const std::string& Address) const {
    for (const std::string& p : FProxies)
        if (p == Address)
            return true;
    return false;
}

std::string CanonicalAddress(std::string_view Text) {
    if (Text.size() > 2 && Text.front() == '[' && Text.back() == ']')
        Text = Text.substr(1, Text.size() - 2);
    // INET6_ADDRSTRLEN counts the closing zero, so the longest text let through is one shorter.
    if (Text.empty() || Text.size() >= INET6_ADDRSTRLEN)
        return {};
    // inet_pton needs a zero-terminated string, which a view does not promise.
    const std::string text(Text);
    char out[INET6_ADDRSTRLEN] = {};
    in_addr a4{};
    in6_addr a6{};
    if (::inet_pton(AF_INET, text.c_str(), &a4) == 1) {
        ::inet_ntop(AF_INET, &a4, out, sizeof out);
    } else if (::inet_pton(AF_INET6, text.c_str(), &a6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&a6))
            ::inet_ntop(AF_INET, &a6.s6_addr[12], out, sizeof out);
        else
            ::inet_ntop(AF_INET6, &a6, out, sizeof out);
    } else {
        return {};
    }
    return out;
}
