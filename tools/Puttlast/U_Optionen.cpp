/*
 * Turns the words of the command line into a TLoadOptions, or into one German error message.
 * ParseOptions goes through the words once, left to right, and range-checks each value as it is
 * read, with small helpers for numbers and comma lists. Rules that join several options are tested
 * after that pass. The first failure ends the parse, so a caller gets either complete options or a
 * single message.
 */
#include "U_Optionen.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The whole text must be the number: "12x" stops at the x and fails, as do an empty text, a
// leading blank or plus sign, and a value too large for T. Value can be overwritten even on
// failure ("12x" leaves 12), so use it only after true.
template <class T> bool ReadNumber(std::string_view Text, T& Value) {
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
    return ec == std::errc() && ptr == end;
}

// Gives at least one part and keeps empty ones: "A,,B" becomes "A", "", "B", and an empty text
// becomes one empty part. Callers reject the empty parts themselves.
std::vector<std::string> SplitCommas(std::string_view Text) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t comma = Text.find(',');
        // Without a further comma the length is npos, so substr takes the whole rest and the last
        // part is stored before the return.
        parts.emplace_back(Text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        Text.remove_prefix(comma + 1);
    }
}

// Needed because from_chars also reads "inf" and "nan" as doubles.
bool Positive(double Value) {
    return std::isfinite(Value) && Value > 0.0;
}

} // namespace

// Keep this text in step with the branches and limits in ParseOptions; nothing ties the two
// together.
const char* Usage() {
    return "Aufruf: Puttlast [--mode players|poll|saturate|subscribe|publish] [--host ADRESSE] [--port N]\n"
           "                [--connections N] [--duration SEKUNDEN] [--tick-requests A,B,...]\n"
           "                [--tick-ms MIN,MAX] [--no-shots] [--request ZEILE] [--expect ZEILE]\n"
           "                [--join] [--nick-prefix TEXT] [--late-ms N] [--setup-seconds N]\n"
           "                [--threads N] [--watch-pid PID] [--seed N] [--publish-bytes N]\n"
           "                [--pipeline N] [--tables N | --table NAME] [--roll-balls] [--together]\n"
           "       Puttlast --free-port\n"
           "players:  HELLO, JOIN, Warteraum bis START, dann je Takt die --tick-requests\n"
           "          und SHOT nach \"06 YES\"; jede Antwort wird geprüft.\n"
           "poll:     je Takt die --tick-requests, Antwort gleich --expect (falls gesetzt).\n"
           "saturate: immer eine Anfrage --request offen, Antwort gleich --expect (falls gesetzt).\n"
           "subscribe: HELLO, JOIN, SUBSCRIBE, START; dann nur SHOT, sobald die geschobene\n"
           "          Tabelle es erlaubt; gezählt werden die geschobenen Zeilen.\n"
           "          --roll-balls: nach SUBSCRIBE PUSHSHOTS (Schüsse statt Positionen).\n"
           "publish:  Verbindung 0 sendet je Takt PUBLISH mit --publish-bytes Bytes, alle\n"
           "          anderen abonnieren den Kanal (SUBSCRIBE, Inline-Befehle).\n"
           "--together: subscribe: geschossen wird erst, wenn keine Kugel des Tisches mehr rollt\n"
           "          (der Tisch kommt nach jedem Schlag zur Ruhe).\n"
           "--tables N: subscribe: Verbindung i spielt an Tisch i mod N (0: der Haupttisch, sonst\n"
           "          NEWTABLE Last2 ...); je Tisch der Abstand der Schritte (30) beim ersten Abonnenten.\n"
           "--table NAME: subscribe: alle Verbindungen an diesem Tisch (NEWTABLE, TABLE).\n"
           "--pipeline N: je Takt alle Zeilen in einem Schreiben, pünktlich, höchstens N Takte offen.\n"
           "Exit-Status 1 bei falschen Antworten oder verlorenen Verbindungen.\n";
}

// Args starts with the first option, without the program name. Options not given keep the defaults
// of TLoadOptions, and a repeated one overwrites the earlier value. Error is written only when
// nullopt is returned.
std::optional<TLoadOptions> ParseOptions(const std::vector<std::string>& Args, std::string& Error) {
    TLoadOptions o;
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string& name = Args[i];
        // An option without a value must be listed here as well as in the chain below, or it would
        // swallow the next word.
        const bool flag =
            name == "--no-shots" || name == "--join" || name == "--roll-balls" || name == "--together";
        if (!flag && i + 1 >= Args.size()) {
            Error = name + " braucht einen Wert";
            return std::nullopt;
        }
        // Steps i past the value, whatever it looks like: "--host --join" makes "--join" the host.
        // The check above keeps this index in range.
        const std::string_view value = flag ? std::string_view() : std::string_view(Args[++i]);
        bool ok = true;
        if (name == "--mode") {
            if (value == "players")
                o.Mode = TLoadOptions::TMode::Players;
            else if (value == "poll")
                o.Mode = TLoadOptions::TMode::Poll;
            else if (value == "saturate")
                o.Mode = TLoadOptions::TMode::Saturate;
            else if (value == "subscribe")
                o.Mode = TLoadOptions::TMode::Subscribe;
            else if (value == "publish")
                o.Mode = TLoadOptions::TMode::Publish;
            else
                ok = false;
        } else if (name == "--host") {
            o.Host = value;
        } else if (name == "--port") {
            ok = ReadNumber(value, o.Port) && o.Port != 0;
        } else if (name == "--connections") {
            // ReadNumber comes first so that the range tests see the number just read.
            ok = ReadNumber(value, o.Connections) && o.Connections > 0 && o.Connections <= 10000;
        } else if (name == "--duration") {
            ok = ReadNumber(value, o.Duration) && Positive(o.Duration) && o.Duration <= 86400.0;
        } else if (name == "--tick-requests") {
            o.TickRequests = SplitCommas(value);
            // One empty request spoils the list, so a trailing comma is an error.
            for (const auto& r : o.TickRequests)
                ok = ok && !r.empty();
        } else if (name == "--tick-ms") {
            const auto parts = SplitCommas(value);
            // The size test guards parts[1]. "40,60" sets 40 and 60, "50,50" is a fixed tick, and
            // "60,40" fails.
            ok = parts.size() == 2 && ReadNumber(std::string_view(parts[0]), o.MinTickMs) &&
                 ReadNumber(std::string_view(parts[1]), o.MaxTickMs) && o.MinTickMs > 0 &&
                 o.MinTickMs <= o.MaxTickMs && o.MaxTickMs <= 60000;
        } else if (name == "--pipeline") {
            ok = ReadNumber(value, o.Pipeline) && o.Pipeline >= 0 && o.Pipeline <= 1000;
        } else if (name == "--no-shots") {
            o.Shoot = false;
        } else if (name == "--roll-balls") {
            o.RollBalls = true;
        } else if (name == "--together") {
            o.Together = true;
        } else if (name == "--request") {
            o.Request = value;
            ok = !value.empty();
        } else if (name == "--expect") {
            // An empty value still counts as set: the reply must then be empty, whereas without
            // the option any reply passes.
            o.Expect = std::string(value);
        } else if (name == "--join") {
            o.Join = true;
        } else if (name == "--nick-prefix") {
            o.NickPrefix = value;
            // The prefix plus the connection's number becomes one word of the join request, so a
            // blank would split the name.
            ok = !value.empty() && value.find(' ') == std::string_view::npos;
        } else if (name == "--late-ms") {
            ok = ReadNumber(value, o.LateMs) && Positive(o.LateMs) && o.LateMs <= 3.6e6;
        } else if (name == "--setup-seconds") {
            ok = ReadNumber(value, o.SetupSeconds) && Positive(o.SetupSeconds) && o.SetupSeconds <= 3600.0;
        } else if (name == "--threads") {
            ok = ReadNumber(value, o.Threads) && o.Threads > 0 && o.Threads <= 64;
        } else if (name == "--watch-pid") {
            ok = ReadNumber(value, o.WatchPid) && o.WatchPid > 0;
        } else if (name == "--seed") {
            ok = ReadNumber(value, o.Seed);
        } else if (name == "--tables") {
            // Zero must stay out: subscribe sessions take their index modulo this number.
            ok = ReadNumber(value, o.Tables) && o.Tables > 0 && o.Tables <= 1000;
        } else if (name == "--table") {
            o.Table = value;
            // size() counts bytes, so an umlaut in UTF-8 uses two of the 20.
            ok = !value.empty() && value.size() <= 20 && value.find(' ') == std::string_view::npos;
        } else if (name == "--publish-bytes") {
            // The count is later cast to an unsigned string length, where a negative one would
            // become huge.
            ok = ReadNumber(value, o.PublishBytes) && o.PublishBytes > 0 && o.PublishBytes <= 60000;
        } else {
            Error = "unbekannte Option " + name;
            return std::nullopt;
        }
        if (!ok) {
            Error = "ungültiger Wert für " + name + ": " + std::string(value);
            return std::nullopt;
        }
    }
    // Tested after the loop so that --mode may stand before or after --tables. Only values above 1
    // count, so "--tables 1" passes in every mode.
    if ((o.Tables > 1 || !o.Table.empty()) && o.Mode != TLoadOptions::TMode::Subscribe) {
        Error = "--tables und --table gelten nur mit --mode subscribe";
        return std::nullopt;
    }
    if (o.Together && o.Mode != TLoadOptions::TMode::Subscribe) {
        Error = "--together gilt nur mit --mode subscribe";
        return std::nullopt;
    }
    if (o.Tables > 1 && !o.Table.empty()) {
        Error = "--tables oder --table, nicht beide";
        return std::nullopt;
    }
    return o;
}
