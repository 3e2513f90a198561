/*
 * Turns the two texts typed on the login panel into a host with port and a nickname in wire bytes,
 * or into a German message. ParseAddress trims its text, tells bracketed IPv6, bare IPv6 and plain
 * hosts apart by brackets and colons, and leaves an explicit port to WithPort. ParseNickname
 * converts to Latin-1 first and then lets the protocol's own check decide. Fixed messages leave
 * here untranslated, as lookup keys for the caller; those with a value filled in are translated
 * here, because the finished text would match no key.
 */
#include "U_Anmeldung.h"

#include "U_Namen.h"
#include "U_Text.h"
#include "U_Zahlen.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace Anmeldung {

namespace {

// The cast matters where char is signed: the bytes of a UTF-8 "ü" (0xC3 0xBC) would be negative
// there and count as blanks.
bool IsBlank(char C) {
    const auto b = static_cast<unsigned char>(C);
    return b <= 0x20 || b == 0x7F;
}

// Shrinks the view without copying, so the result points into the caller's text and lives no
// longer than that.
std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

TAddress Refused(std::string Error) {
    TAddress a;
    a.Error = std::move(Error);
    return a;
}

// Digits only: ReadWhole would take a sign.
TAddress WithPort(std::string_view Host, std::string_view Port) {
    const bool digits = !Port.empty() && Port.find_first_not_of("0123456789") == std::string_view::npos;
    // At most five digits are read, so "65536" gets as far as the range check while "000080" is
    // refused for its length.
    const auto value = digits && Port.size() <= 5 ? Protokoll::ReadWhole(Port) : std::nullopt;
    if (!value || *value < 1 || *value > 65535)
        return Refused(QCoreApplication::translate(
                           "Meldung", "Ungültiger Port „%1“: erlaubt sind die Zahlen 1 bis 65535.")
                           .arg(QString::fromStdString(std::string(Port)))
                           .toStdString());
    return {std::string(Host), std::uint16_t(*value), {}};
}

} // namespace

TAddress ParseAddress(std::string_view Text, std::uint16_t DefaultPort) {
    const std::string_view text = Trim(Text);
    if (text.empty())
        return Refused(QT_TRANSLATE_NOOP("Meldung", "Bitte die Adresse des Servers eingeben."));
    // The ends are trimmed already, so a blank found now stands inside the address.
    for (const char c : text)
        if (IsBlank(c))
            return Refused(QT_TRANSLATE_NOOP("Meldung", "Die Adresse darf keine Leerzeichen enthalten."));
    if (text.front() == '[') {
        // For "[::1]:3000" close is 4, the host is "::1" and the rest ":3000"; close == 1 is the
        // empty "[]".
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1)
            return Refused(QT_TRANSLATE_NOOP(
                "Meldung", "Eine IPv6-Adresse steht in eckigen Klammern, zum Beispiel [::1]:3000."));
        const std::string_view host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty())
            return {std::string(host), DefaultPort, {}};
        if (rest.front() != ':')
            return Refused(QT_TRANSLATE_NOOP(
                "Meldung", "Nach der IPv6-Adresse in Klammern darf nur \u201e:Port\u201c folgen."));
        return WithPort(host, rest.substr(1));
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {std::string(text), DefaultPort, {}};
    // Two colons without brackets leave no way to tell a port from the last group: "::1:3000" is
    // taken whole as the host, with DefaultPort.
    if (text.find(':', colon + 1) != std::string_view::npos) {
        if (text.find_first_of("[]") != std::string_view::npos)
            return Refused(QT_TRANSLATE_NOOP(
                "Meldung", "Eine IPv6-Adresse steht in eckigen Klammern, zum Beispiel [::1]:3000."));
        return {std::string(text), DefaultPort, {}}; // IPv6 without a port
    }
    if (colon == 0)
        return Refused(
            QT_TRANSLATE_NOOP("Meldung", "Vor dem Port fehlt der Name oder die Adresse des Servers."));
    return WithPort(text.substr(0, colon), text.substr(colon + 1));
}

// Wire is filled in the Ok case alone; each other way out sets Error and leaves Wire empty.
TNickname ParseNickname(const QString& Text) {
    TNickname n;
    const std::optional<std::string> wire = Protokoll::ToWire(Text);
    if (!wire) {
        n.Error =
            QT_TRANSLATE_NOOP("Meldung", "Der Spitzname darf nur Zeichen aus Latin-1 enthalten (Buchstaben "
                                         "mit Akzenten ja, Emojis und andere Schriften nein).");
        return n;
    }
    using C = Protokoll::TNicknameCheck;
    switch (Protokoll::CheckNickname(*wire)) {
    case C::Ok:
        n.Wire = *wire;
        break;
    case C::Empty:
        n.Error = QT_TRANSLATE_NOOP("Meldung", "Bitte einen Spitznamen eingeben.");
        break;
    case C::TooLong:
        n.Error = QCoreApplication::translate("Meldung", "Der Spitzname darf höchstens %1 Zeichen lang sein.")
                      .arg(Protokoll::MaxNicknameBytes)
                      .toStdString();
        break;
    case C::BadByte:
        n.Error = QT_TRANSLATE_NOOP("Meldung", "Der Spitzname darf keine Steuerzeichen enthalten.");
        break;
    case C::Space:
        n.Error = QT_TRANSLATE_NOOP("Meldung", "Der Spitzname darf keine Leerzeichen enthalten.");
        break;
    case C::Reserved:
        n.Error = QCoreApplication::translate("Meldung", "Der Spitzname „%1“ ist nicht erlaubt.")
                      .arg(QString::fromStdString(std::string(Protokoll::FreeName)))
                      .toStdString();
        break;
    }
    return n;
}

} // namespace Anmeldung
