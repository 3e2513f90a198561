/*
 * Turns the command line's web options into a site served by the transport. OpenWebPort takes the
 * given folder or else WebRoot's, loads the site and hands it over; it doesn't look at On, which
 * is left to its caller.
 */
#include "U_WebPort.h"

#include "U_WebSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

TWebPortOptions WebPortOptions(const Protokoll::TKommandozeile& Options) {
    TWebPortOptions web;
    web.On = Options.Has("--web-port");
    web.Port = std::uint16_t(Options.Number("--web-port"));
    web.Root = Options.Word("--web-root");
    web.TrustedProxies = Options.Words("--trusted-proxy");
    return web;
}

std::string WebRoot() {
    // applicationDirPath needs an application object; without one there is no folder to search
    // from.
    if (!QCoreApplication::instance())
        return {};
    const QDir bin(QCoreApplication::applicationDirPath());
    // build/server/../web/page in a build tree; share/games/puttpartie/web installed.
    for (const QString& candidate :
         {bin.filePath(QStringLiteral("../web/page")), bin.filePath(QStringLiteral(PUTT_WEB_FROM_BINDIR))}) {
        // The first folder with an index.html wins, so a build tree goes before an installed copy.
        if (QFileInfo::exists(candidate + QStringLiteral("/index.html")))
            return QDir::cleanPath(candidate).toStdString();
    }
    return {};
}

std::string WebLink(const std::string& Address, std::uint16_t Port) {
    const bool v6 = Address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + Address + "]" : Address) + ":" + std::to_string(Port) + "/";
}

void OpenWebPort(TServer& Transport, const TWebPortOptions& Options,
                 const std::vector<std::string>& ListenOn) {
    const std::string root = Options.Root.empty() ? WebRoot() : Options.Root;
    if (root.empty())
        throw std::runtime_error("Keine Webseite gefunden (--web-root ORDNER nennt sie)");
    auto site = std::make_shared<TWebSite>(TWebSite::FromFolder(root));
    // Set before the move below, after which site is null.
    site->SetTrustedProxies(Options.TrustedProxies);
    Transport.ListenWeb(Options.Port, ListenOn, std::move(site));
}
