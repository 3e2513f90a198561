/*
 * Turns the text of a database address into its parts, or into a German error message, and picks
 * the default SQLite file from the environment. ParseDatabaseAddress decides by the prefix and
 * hands PostgreSQL addresses to ParsePostgres, which cuts the text at its separators first and
 * undoes the %XX escapes in each piece afterwards. An escaped separator therefore never splits
 * anything. Shown goes the other way and builds a readable form.
 */
#include "U_Datenbankadresse.h"

#include "U_Zahlen.h"

#include <cstdlib>

namespace {

int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// %XX escapes undone; none when one is cut short or not hex.
std::optional<std::string> Unescape(std::string_view Text) {
    std::string out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '%') {
            out += Text[i];
            continue;
        }
        // Both digits must lie within the text: "%4" has size 2, so i + 2 = 2 is refused before
        // Text[i + 2] is read.
        if (i + 2 >= Text.size())
            return std::nullopt;
        const int hi = HexDigit(Text[i + 1]);
        const int lo = HexDigit(Text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The decoded byte is not looked at again, so "%2541" becomes "%41" and not "A".
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// libpq's keyword rule, and values Qt's driver hands on without quoting:
// no space, quote, backslash, ';' or control byte.
bool SafeKey(std::string_view Key) {
    // Capitals and digits are refused too, and so is the empty key of "=value" or of a doubled
    // '&'.
    if (Key.empty())
        return false;
    for (const char c : Key)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}
bool SafeValue(std::string_view Value) {
    for (const char c : Value) {
        // Through unsigned char, bytes from 0x80 on compare as large values and pass, so UTF-8
        // text is allowed; as a signed char they would be negative and count as control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b <= ' ' || b == 0x7F || c == '\'' || c == '\\' || c == ';')
            return false;
    }
    return !Value.empty();
}

TAdresseOderFehler Fail(std::string Text) {
    return {std::nullopt, std::move(Text)};
}

TAdresseOderFehler ParsePostgres(std::string_view Rest) {
    TDatenbankadresse a;
    a.Art = TDatenbankadresse::TArt::Postgres;
    std::string_view query;
    // The query goes first because its values may hold '/', as in host=/run/postgresql, which the
    // search for the path's slash would otherwise find. A '?' or '/' in the user, password or host
    // must be escaped for the same reason.
    if (const std::size_t q = Rest.find('?'); q != std::string_view::npos) {
        query = Rest.substr(q + 1);
        Rest = Rest.substr(0, q);
    }
    std::string_view path;
    if (const std::size_t slash = Rest.find('/'); slash != std::string_view::npos) {
        path = Rest.substr(slash + 1);
        Rest = Rest.substr(0, slash);
    }
    // The password may hold '@' escaped only; the last '@' ends the user part.
    if (const std::size_t at = Rest.rfind('@'); at != std::string_view::npos) {
        std::string_view user = Rest.substr(0, at);
        Rest = Rest.substr(at + 1);
        std::string_view password;
        bool hasPassword = false;
        // The first colon ends the user name, so a password may hold further colons unescaped:
        // "u:a:b" is user "u" with password "a:b".
        if (const std::size_t colon = user.find(':'); colon != std::string_view::npos) {
            password = user.substr(colon + 1);
            user = user.substr(0, colon);
            hasPassword = true;
        }
        const auto u = Unescape(user);
        const auto p = Unescape(password);
        if (!u || !p)
            return Fail("Datenbankadresse: ungültige %-Folge im Benutzer oder Passwort");
        a.User = *u;
        a.Password = *p;
        // "user@" is fine and means no password given; "user:@" is refused.
        if (hasPassword && a.Password.empty())
            return Fail("Datenbankadresse: leeres Passwort nach ':'");
    }
    std::string_view host = Rest;
    // [::1]:5432: the brackets keep an IPv6 address's colons from the port's.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return Fail("Datenbankadresse: ']' fehlt nach der IPv6-Adresse");
        std::string_view after = host.substr(close + 1);
        a.Host = std::string(host.substr(1, close - 1));
        if (!after.empty() && after.front() != ':')
            return Fail("Datenbankadresse: nach ']' darf nur :PORT folgen");
        // From here on host holds only what follows the host name, either nothing or ":PORT".
        // "db:5432" leaves "db" in a.Host and ":5432" here.
        host = after;
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        a.Host = std::string(host.substr(0, colon));
        host = host.substr(colon);
    } else {
        a.Host = std::string(host);
        host = {};
    }
    if (!host.empty()) { // ":PORT"
        // Read as 32 bits so that a number such as 70000 reaches the range check instead of being
        // cut to 16 bits. Port 0 is refused because the field uses it for "not given".
        const auto port = Protokoll::ReadWhole<std::int32_t>(host.substr(1));
        if (!port || *port < 1 || *port > 65535)
            return Fail("Datenbankadresse: der Port muss eine Zahl von 1 bis 65535 sein");
        a.Port = std::uint16_t(*port);
    }
    if (const auto h = Unescape(a.Host))
        a.Host = *h;
    else
        return Fail("Datenbankadresse: ungültige %-Folge im Rechnernamen");
    const auto name = Unescape(path);
    if (!name)
        return Fail("Datenbankadresse: ungültige %-Folge im Datenbanknamen");
    a.Name = *name;
    // Parameters are applied after the parts before the '?', so they override them, and a repeated
    // host, port, user, password or dbname takes the last value. One '&' at the very end is
    // accepted, as it leaves an empty query.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        // Only the first '=' separates, so a value may hold more of them. A pair without '=' gets
        // no value and is refused below.
        const auto value = eq == std::string_view::npos ? std::nullopt : Unescape(pair.substr(eq + 1));
        const std::string_view key = pair.substr(0, eq);
        if (!SafeKey(key) || !value || !SafeValue(*value))
            return Fail("Datenbankadresse: Parameter müssen SCHLÜSSEL=WERT sein (a-z und _, der Wert ohne "
                        "Leerzeichen, Anführungszeichen oder ';')");
        if (key == "host")
            a.Host = *value;
        else if (key == "port") {
            const auto port = Protokoll::ReadWhole<std::int32_t>(*value);
            if (!port || *port < 1 || *port > 65535)
                return Fail("Datenbankadresse: der Port muss eine Zahl von 1 bis 65535 sein");
            a.Port = std::uint16_t(*port);
        } else if (key == "user")
            a.User = *value;
        else if (key == "password")
            a.Password = *value;
        else if (key == "dbname")
            a.Name = *value;
        else
            a.Parameters.emplace_back(key, *value);
    }
    return {a, {}};
}

} // namespace

std::string TDatenbankadresse::Shown() const {
    switch (Art) {
    case TArt::None:
        return "none";
    case TArt::Sqlite:
        return "sqlite:" + Path;
    case TArt::Postgres:
        break;
    }
    std::string out = "postgresql://";
    // A password without a user still shows as ":***@", so the log tells that one was given.
    // password=... from the query lands in the same field and is masked here too.
    if (!User.empty() || !Password.empty())
        out += User + (Password.empty() ? "" : ":***") + "@";
    // A host with a colon is an IPv6 address and gets its brackets back, so that its colons stay
    // apart from the port's: "::1" with port 5432 shows as "[::1]:5432".
    out += Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
    if (Port != 0)
        out += ":" + std::to_string(Port);
    out += "/" + Name;
    char sep = '?';
    for (const auto& [key, value] : Parameters) {
        out += sep + key + "=" + value;
        sep = '&';
    }
    return out;
}

TAdresseOderFehler ParseDatabaseAddress(std::string_view Text) {
    // An address of kind None is a valid result, unlike an empty Address, which means an error.
    if (Text == "none")
        return {TDatenbankadresse{}, {}};
    if (Text.rfind("sqlite:", 0) == 0) {
        TDatenbankadresse a;
        a.Art = TDatenbankadresse::TArt::Sqlite;
        std::string_view path = Text.substr(7);
        if (path.rfind("///", 0) == 0)
            path.remove_prefix(2); // sqlite:///var/lib/... as a URL writes it
        if (path.empty())
            return Fail("Datenbankadresse: sqlite: braucht einen Dateinamen (sqlite:PFAD)");
        a.Path = std::string(path);
        return {a, {}};
    }
    for (const std::string_view scheme : {"postgresql://", "postgres://"})
        if (Text.rfind(scheme, 0) == 0)
            return ParsePostgres(Text.substr(scheme.size()));
    return Fail("Datenbankadresse: none, sqlite:PFAD oder postgresql://… erwartet");
}

std::string DefaultSqlitePath(const std::function<std::string(const char*)>& Env) {
    static constexpr std::string_view File = "/puttzentrale.sqlite";
    // With "/a:/b" the result is "/a/puttzentrale.sqlite"; without a colon, find gives npos and
    // substr keeps the whole text.
    if (std::string state = Env("STATE_DIRECTORY"); !state.empty())
        return state.substr(0, state.find(':')) + std::string(File);
    // A relative XDG_DATA_HOME is passed over and HOME is tried next.
    if (const std::string data = Env("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return data + "/puttzentrale" + std::string(File);
    if (const std::string home = Env("HOME"); !home.empty())
        return home + "/.local/share/puttzentrale" + std::string(File);
    return {};
}

std::string DefaultSqlitePath() {
    return DefaultSqlitePath([](const char* Name) {
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        const char* value = std::getenv(Name);
        return std::string(value ? value : "");
    });
}
