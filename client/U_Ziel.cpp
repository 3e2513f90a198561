/*
 * Splits the start text into host, port and table through one of two parsers, then joins host and
 * port again, so both kinds of input end in the same address form. A parser's error stops the work
 * before anything but Error is filled, so Error has to be looked at first.
 */
#include "U_Ziel.h"

#include "U_Anmeldung.h"
#include "U_Einladung.h"

#include <QCoreApplication>
#include <QString>

namespace Ziel {

namespace {

// Yields the German source text itself: QT_TRANSLATE_NOOP only marks it for translation. A new
// TFehler value without a case here would end at the empty string, which Parse's callers read as
// success.
const char* LinkMessage(Einladung::TFehler Error) {
    using E = Einladung::TFehler;
    switch (Error) {
    case E::None:
        break;
    case E::NotALink:
        return QT_TRANSLATE_NOOP("Meldung", "Ein Einladungslink beginnt mit puttpartie://, zum Beispiel "
                                            "puttpartie://server.example:3000/tisch1.");
    case E::NoHost:
        return QT_TRANSLATE_NOOP("Meldung", "Im Einladungslink fehlt der Server.");
    case E::BadHost:
        return QT_TRANSLATE_NOOP("Meldung", "Der Server im Einladungslink ist kein Name und keine Adresse "
                                            "(eine IPv6-Adresse steht in eckigen Klammern).");
    case E::BadPort:
        return QT_TRANSLATE_NOOP(
            "Meldung", "Der Port im Einladungslink ist ungültig: erlaubt sind die Zahlen 1 bis 65535.");
    case E::BadTable:
        return QT_TRANSLATE_NOOP("Meldung", "Der Tisch im Einladungslink ist ungültig: erlaubt sind 1 bis 20 "
                                            "Buchstaben, Ziffern, _ und -.");
    case E::UnknownPart:
        return QT_TRANSLATE_NOOP("Meldung",
                                 "Der Einladungslink enthält mehr als Server, Port und Tisch und wird nicht "
                                 "geöffnet.");
    }
    return "";
}

std::string AddressOf(const std::string& Host, std::uint16_t Port) {
    // Only an IPv6 host contains a colon, and without brackets its end would blur into the port:
    // "::1" with 3000 becomes "[::1]:3000", "server.example" becomes "server.example:3000". Host
    // comes without brackets, or they would be doubled.
    const bool ipv6 = Host.find(':') != std::string::npos;
    return (ipv6 ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

} // namespace

TZiel Parse(std::string_view Text, std::uint16_t DefaultPort) {
    TZiel ziel;
    if (Einladung::IsLink(Text)) {
        const Einladung::TLink link = Einladung::ParseLink(Text, DefaultPort);
        if (link.Error != Einladung::TFehler::None) {
            ziel.Error = LinkMessage(link.Error);
            return ziel;
        }
        ziel.Host = link.Host;
        ziel.Port = link.Port;
        ziel.Table = link.Table;
    } else {
        const Anmeldung::TAddress address = Anmeldung::ParseAddress(Text, DefaultPort);
        if (!address.Error.empty()) {
            ziel.Error = address.Error;
            return ziel;
        }
        // Table stays empty here, since only links name one.
        ziel.Host = address.Host;
        ziel.Port = address.Port;
    }
    ziel.Address = AddressOf(ziel.Host, ziel.Port);
    return ziel;
}

} // namespace Ziel
