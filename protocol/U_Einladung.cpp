/*
 * Turns a link's text into host, port and table, and builds such text from them. ParseLink trims
 * the text, lets IsLink check the scheme, cuts the rest at the first slash into authority and
 * table, and returns at the first check that fails, so the order of the checks decides which error
 * is reported. The helpers keep no state. MakeLink is the way back and checks nothing: what it is
 * given goes into the link as it is.
 */
#include "U_Einladung.h"

#include "U_Protokoll.h"

#include <algorithm>

namespace Einladung {

namespace {

bool IsBlank(char C) {
    // Where char is signed, a UTF-8 byte from 0x80 up is negative; without the cast it would pass
    // as 0x20 or less and be trimmed as a blank.
    const auto b = static_cast<unsigned char>(C);
    return b <= 0x20 || b == 0x7F;
}

char Lower(char C) {
    return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C;
}

bool IsAlnum(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}

// A DNS name or an IPv4 address; anything else would reach the resolver as a
// surprise (percent escapes, a user part, a space).
bool IsHostName(std::string_view Host) {
    // True for an empty host as well; ParseLink reports that case afterwards as NoHost.
    return std::all_of(Host.begin(), Host.end(),
                       [](char c) { return IsAlnum(c) || c == '-' || c == '.' || c == '_'; });
}

// Hex digits, colons and a dotted IPv4 tail; no zone ("%eth0"): a link is for another machine.
bool IsIpv6(std::string_view Host) {
    return Host.find(':') != std::string_view::npos && std::all_of(Host.begin(), Host.end(), [](char c) {
               return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f') || c == ':' || c == '.';
           });
}

std::uint16_t ReadPort(std::string_view Text) {
    // Five digits reach 99999 at most, so value cannot overflow. 0 stands for failure here, which
    // refuses a written port 0 too.
    if (Text.empty() || Text.size() > 5)
        return 0;
    unsigned value = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= 65535 ? std::uint16_t(value) : 0;
}

TLink Refused(TFehler Error) {
    TLink link;
    link.Error = Error;
    return link;
}

std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

} // namespace

bool IsLink(std::string_view Text) {
    Text = Trim(Text);
    // The scheme has 10 characters, so the colon is expected at index 10; the size test comes
    // first to keep that index within the text.
    if (Text.size() <= Scheme.size() || Text[Scheme.size()] != ':')
        return false;
    for (std::size_t i = 0; i < Scheme.size(); ++i)
        if (Lower(Text[i]) != Scheme[i])
            return false;
    return true;
}

bool IsTableName(std::string_view Name) {
    return Protokoll::IsTableName(Name);
}

TLink ParseLink(std::string_view Text, std::uint16_t DefaultPort) {
    Text = Trim(Text);
    if (!IsLink(Text) || Text.substr(Scheme.size() + 1, 2) != "//")
        return Refused(TFehler::NotALink);
    std::string_view rest = Text.substr(Scheme.size() + 3);
    // Looked for before anything is split, so "user@host" is reported as UnknownPart and not as
    // BadHost.
    if (rest.find_first_of("?#@") != std::string_view::npos)
        return Refused(TFehler::UnknownPart);
    if (std::any_of(rest.begin(), rest.end(), IsBlank))
        return Refused(TFehler::BadHost);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    std::string_view table = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // "host/abc/" gives the table "abc". A lone "/" stays, so "host//" is refused below as a
    // second segment.
    if (table.size() > 1 && table.back() == '/')
        table.remove_suffix(1);

    TLink link;
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return Refused(TFehler::BadHost);
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return Refused(TFehler::BadHost);
        if (!host.empty() && !IsIpv6(host))
            return Refused(TFehler::BadHost);
        // Kept apart from the port's text: in "host:" a port is announced but empty, which is
        // BadPort and does not fall back to DefaultPort.
        hasPort = !after.empty();
        port = hasPort ? after.substr(1) : std::string_view();
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos && authority.find(':', colon + 1) != std::string_view::npos)
            return Refused(TFehler::BadHost); // IPv6 without its brackets
        host = authority.substr(0, colon);
        hasPort = colon != std::string_view::npos;
        port = hasPort ? authority.substr(colon + 1) : std::string_view();
        if (!IsHostName(host))
            return Refused(TFehler::BadHost);
    }
    if (host.empty())
        return Refused(TFehler::NoHost);
    link.Port = hasPort ? ReadPort(port) : DefaultPort;
    if (link.Port == 0)
        return Refused(TFehler::BadPort);
    // Must precede IsTableName, or a second segment would be reported as BadTable.
    if (table.find('/') != std::string_view::npos)
        return Refused(TFehler::UnknownPart);
    if (!table.empty() && !IsTableName(table))
        return Refused(TFehler::BadTable);
    link.Host = std::string(host);
    link.Table = std::string(table);
    return link;
}

std::string MakeLink(std::string_view Host, std::uint16_t Port, std::string_view Table,
                     std::uint16_t DefaultPort) {
    std::string link = std::string(Scheme) + "://";
    if (Host.find(':') != std::string_view::npos)
        link += "[" + std::string(Host) + "]";
    else
        link += Host;
    if (Port != DefaultPort)
        link += ":" + std::to_string(Port);
    if (!Table.empty())
        link += "/" + std::string(Table);
    return link;
}

} // namespace Einladung
