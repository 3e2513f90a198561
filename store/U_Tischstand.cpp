/*
 * Writes a table's state as lines of text and reads it back under strict checks, and hashes the
 * tokens of its players. Encode writes the version line, the hole line, then players and cards.
 * Decode takes the lines one at a time and hands them to ParsePlayer and ParseCard; the hole line
 * must come before both, since a card is checked against its number of holes. One bad line refuses
 * the whole text, so a caller gets a complete state or none.
 */
#include "U_Tischstand.h"

#include "U_Namen.h"
#include "U_Zahlen.h"

#include <QCryptographicHash>

#include <charconv>
#include <cmath>

namespace {

// The shortest form of a double takes at most 24 characters, so the buffer suffices and the error
// code can be ignored. to_chars writes a point whatever the locale.
void AppendDouble(std::string& Out, double Value) {
    char buf[32];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, Value); // shortest text that reads back exactly
    (void)ec;
    Out.append(buf, end);
}

std::optional<double> ReadDouble(std::string_view Text) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    // from_chars also reads "inf" and "nan" and stops quietly at the first odd character; hence
    // the tests for finite values and for the end, which refuses "1.5x".
    if (ec != std::errc() || end != Text.data() + Text.size() || !std::isfinite(value) ||
        std::fabs(value) > TTischstand::MaxCoordinate)
        return std::nullopt;
    return value;
}

// Splits off the next space-separated field.
std::string_view Field(std::string_view& Line) {
    const std::size_t space = Line.find(' ');
    const std::string_view field = Line.substr(0, space);
    // After the last field Line is empty, and further calls give empty fields. A line that is too
    // short thus fails in the checks of its values, such as ReadDouble or IsHash.
    Line = space == std::string_view::npos ? std::string_view() : Line.substr(space + 1);
    return field;
}

// The form TokenHash produces: 32 bytes as 64 digits. Capitals are refused because TokenMatches
// compares character by character.
bool IsHash(std::string_view Text) {
    if (Text.size() != 64)
        return false;
    for (const char c : Text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool IsAddress(std::string_view Text) {
    if (Text.empty() || Text.size() > 64)
        return false;
    for (const char c : Text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
              c == ':' || c == '%' || c == '-' || c == '_' || c == '/'))
            return false;
    return true;
}

// The order of these calls is the order of the fields in the line. P must be fresh: a flag already
// set counts as a duplicate, and a refused line may leave some flags set.
bool ParsePlayer(std::string_view Line, TTischstand::TSpieler& P) {
    const auto slot = Protokoll::ReadWhole<std::int32_t>(Field(Line));
    const auto x = ReadDouble(Field(Line));
    const auto y = ReadDouble(Field(Line));
    const auto strokes = Protokoll::ReadWhole<std::int32_t>(Field(Line));
    const std::string_view flags = Field(Line);
    const auto grace = Protokoll::ReadWhole<std::int64_t>(Field(Line));
    const std::string_view hash = Field(Line);
    const std::string_view address = Field(Line);
    const std::string_view name = Line;
    if (!slot || *slot < 1 || *slot > Protokoll::MaxPlayers || !x || !y || !strokes || *strokes < 0 ||
        *strokes > TTischstand::MaxStrokes || !grace || *grace < 0 || flags.empty() ||
        !Protokoll::ValidNickname(name))
        return false;
    if (flags != "-")
        for (const char f : flags) {
            // An unknown letter also lands on Kept, so the next line checks the letters again
            // before anything is set. "sk" sets CanShoot and Kept; "ss" fails at the second s,
            // whose flag is already true.
            bool& flag = f == 's' ? P.CanShoot : f == 'h' ? P.Holed : f == 'l' ? P.Lifted : P.Kept;
            if ((f != 's' && f != 'h' && f != 'l' && f != 'k') || flag)
                return false;
            flag = true;
        }
    if ((hash != "-" && !IsHash(hash)) || (address != "-" && !IsAddress(address)))
        return false;
    P.Slot = *slot;
    P.X = *x;
    P.Y = *y;
    P.Strokes = *strokes;
    P.GraceMs = *grace;
    P.TokenHash = hash == "-" ? "" : std::string(hash);
    P.Address = address == "-" ? "" : std::string(address);
    P.Name = std::string(name);
    return true;
}

// Appends to C, which must come in empty, or the count at the end is off. With Holes 3, "3,m7,-"
// gives the strokes 3, 7, -1 and missed false, true, false.
bool ParseCard(std::string_view Line, int Holes, TTischstand::TKarte& C) {
    std::string_view list = Field(Line);
    if (!Protokoll::ValidNickname(Line))
        return false;
    C.Name = std::string(Line);
    while (true) {
        const std::size_t comma = list.find(',');
        std::string_view entry = list.substr(0, comma);
        const bool missed = !entry.empty() && entry.front() == 'm';
        if (missed)
            entry.remove_prefix(1);
        std::int32_t value = -1;
        // Only a bare "-" leaves the -1 for a hole not played; after an "m" a number has to
        // follow.
        if (entry != "-" || missed) {
            const auto n = Protokoll::ReadWhole<std::int32_t>(entry);
            if (!n || *n < 0 || *n > TTischstand::MaxStrokes)
                return false;
            value = *n;
        }
        C.Strokes.push_back(value);
        C.Missed.push_back(missed);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return int(C.Strokes.size()) == Holes;
}

} // namespace

// Names go in as they are, so they must hold no line break. Each line, the last included, ends in
// a line feed, which Decode insists on.
std::string TTischstand::Encode() const {
    std::string out = "putt-tisch 1\nhole ";
    Protokoll::AppendInteger(out, Hole);
    out += ' ';
    // The phase's value is its letter, so the cast is the whole conversion; Decode turns it back
    // the same way.
    out += char(Phase);
    out += ' ';
    Protokoll::AppendInteger(out, Holes);
    out += ' ';
    out += Digest.empty() ? "-" : Digest;
    out += ' ';
    out += Set;
    out += '\n';
    for (const TSpieler& p : Players) {
        out += "p ";
        Protokoll::AppendInteger(out, p.Slot);
        out += ' ';
        AppendDouble(out, p.X);
        out += ' ';
        AppendDouble(out, p.Y);
        out += ' ';
        Protokoll::AppendInteger(out, p.Strokes);
        out += ' ';
        // Remembers the length to see whether a letter was added. If none was, "-" fills the
        // field, as Decode refuses an empty one.
        const std::size_t flags = out.size();
        for (const auto& [on, letter] :
             {std::pair{p.CanShoot, 's'}, {p.Holed, 'h'}, {p.Lifted, 'l'}, {p.Kept, 'k'}})
            if (on)
                out += letter;
        if (out.size() == flags)
            out += '-';
        out += ' ';
        Protokoll::AppendInteger(out, p.GraceMs);
        out += ' ';
        out += p.TokenHash.empty() ? "-" : p.TokenHash;
        out += ' ';
        // An address IsAddress would refuse is written as none; otherwise Decode would turn down
        // the whole state for it.
        out += IsAddress(p.Address) ? p.Address : "-";
        out += ' ';
        out += p.Name;
        out += '\n';
    }
    for (const TKarte& c : Cards) {
        out += "c ";
        for (std::size_t i = 0; i < c.Strokes.size(); ++i) {
            if (i > 0)
                out += ',';
            // Missed may be shorter than Strokes; holes beyond its end count as not missed.
            const bool missed = i < c.Missed.size() && c.Missed[i];
            if (missed)
                out += 'm';
            if (c.Strokes[i] < 0 && !missed)
                out += '-';
            else
                Protokoll::AppendInteger(out, c.Strokes[i]);
        }
        out += ' ';
        out += c.Name;
        out += '\n';
    }
    return out;
}

std::optional<TTischstand> TTischstand::Decode(std::string_view Text, std::string& Error) {
    TTischstand s;
    std::size_t number = 0;
    bool header = false;
    // Takes number by reference, so the message names the line being read at the time of the call,
    // counted from 1; for an empty text it says 0.
    const auto fail = [&](const char* Why) {
        Error = "Tischstand, Zeile " + std::to_string(number) + ": " + Why;
        return std::nullopt;
    };
    while (!Text.empty()) {
        ++number;
        if (number > MaxLines)
            return fail("zu viele Zeilen");
        const std::size_t end = Text.find('\n');
        // A text cut off in the middle of a line is refused here, not read as a shorter value.
        if (end == std::string_view::npos)
            return fail("ohne Zeilenende");
        std::string_view line = Text.substr(0, end);
        Text.remove_prefix(end + 1);
        if (number == 1) {
            if (line != "putt-tisch 1")
                return fail("kein Tischstand dieser Version");
            continue;
        }
        const std::string_view kind = Field(line);
        if (kind == "hole") {
            const auto hole = Protokoll::ReadWhole<std::int32_t>(Field(line));
            const std::string_view phase = Field(line);
            const auto holes = Protokoll::ReadWhole<std::int32_t>(Field(line));
            const std::string_view digest = Field(line);
            // A second hole line is refused as well. The hole counts from 0: with 18 holes, 0 to
            // 17 pass.
            if (header || !holes || *holes < 1 || *holes > MaxHoles || !hole || *hole < 0 ||
                *hole >= *holes || phase.size() != 1 || (phase != "W" && phase != "P" && phase != "O") ||
                (digest != "-" && !IsHash(digest)))
                return fail("Bahnzeile ungültig");
            s.Hole = *hole;
            s.Phase = TPhase(phase.front());
            s.Holes = *holes;
            s.Digest = digest == "-" ? "" : std::string(digest);
            s.Set = std::string(line);
            header = true;
        } else if (kind == "p" && header) {
            TSpieler p;
            if (!ParsePlayer(line, p))
                return fail("Spielerzeile ungültig");
            s.Players.push_back(std::move(p));
        } else if (kind == "c" && header) {
            TKarte c;
            if (!ParseCard(line, s.Holes, c))
                return fail("Karte ungültig");
            s.Cards.push_back(std::move(c));
        } else {
            return fail(header ? "unbekannte Zeile" : "Bahnzeile fehlt");
        }
    }
    // Reached without a hole line only when the text is empty or ends after its first line.
    if (!header)
        return fail("Bahnzeile fehlt");
    return s;
}

std::string TokenHash(std::string_view Token) {
    return QCryptographicHash::hash(QByteArrayView(Token.data(), qsizetype(Token.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool TokenMatches(std::string_view Token, std::string_view Hash) {
    const std::string mine = TokenHash(Token);
    // Keeps the loop inside Hash, and makes the empty hash of a player without a token match
    // nothing.
    if (Hash.size() != mine.size())
        return false;
    unsigned char diff = 0;
    // Gathers the differing bits of all characters instead of stopping at the first: 'a' against
    // 'b' leaves 3 in diff, and no later match clears it.
    for (std::size_t i = 0; i < mine.size(); ++i)
        diff |= static_cast<unsigned char>(mine[i] ^ Hash[i]);
    return diff == 0;
}
