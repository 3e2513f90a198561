/*
 * Parses a program's arguments against one table of options and answers questions about the
 * result. The constructor finds each option's row with Lookup, has its value checked by CheckValue
 * and collects the options in FGiven in the order given; the first error ends the parsing. Has,
 * Number, Word and Words read FGiven, and the first three see a repeated option's last value.
 * Usage is built from the same table, so a new row is parsed, checked and listed without further
 * code. EarlyExit is meant to be asked before the values are used, since it reports a parsing
 * error.
 */
#include "U_Kommandozeile.h"

#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cstdio>

// lupdate finds the usage's texts by this name; the library itself needs no Qt.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(Context, Text) Text
#endif

namespace Protokoll {

namespace {

// Bits of a mask: a row belongs to a program when its For shares a bit with Bit(Programm), so
// ForBoth is 1 | 2.
enum TFor : unsigned { ForServer = 1, ForClient = 2, ForBoth = 3 };

// A row's kind follows from its fields: an empty Value makes a switch, Min > Max a free text,
// Choices a word from a list, and anything else is a number. CheckValue asks for free text before
// it looks at Choices, so a word option needs Min <= Max, as --log has with 0 and 0.
struct TOption {
    std::string_view Name;
    unsigned For;
    std::string_view Value;   // placeholder in the usage; empty for a switch
    std::int64_t Default;     // a number's value when the option is not given
    std::int64_t Min;         // numbers: the range; a word option lists Choices instead,
    std::int64_t Max;         // and Min > Max marks an option that takes any text
    std::string_view Choices; // "a|b": the words allowed, the first one the default
    std::string_view Help;
};

// One row a program and meaning; --port has a row for each program because
// only the server can ask for any free port.
constexpr TOption Options[] = {
    {"--help", ForBoth, "", 0, 0, 0, "", QT_TRANSLATE_NOOP("Kommandozeile", "diese Hilfe zeigen")},
    {"--version", ForBoth, "", 0, 0, 0, "", QT_TRANSLATE_NOOP("Kommandozeile", "die Version zeigen")},
    {"--headless", ForServer, "", 0, 0, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "ohne Fenster laufen, Log auf die Standardausgabe")},
    {"--start", ForServer, "", 0, 0, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "mit Fenster: den Server sofort starten")},
    {"--announce", ForServer, "", 0, 0, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "im lokalen Netz ankündigen (DNS-SD über Avahi; mit Fenster die Vorgabe)")},
    {"--no-announce", ForServer, "", 0, 0, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "nicht im lokalen Netz ankündigen")},
    {"--port", ForServer, "N", ServerPort, 0, 65535, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "auf Port N hören (0: ein freier Port)")},
    {"--port", ForClient, "N", ServerPort, 1, 65535, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "Port, wenn die Adresse keinen nennt")},
    {"--rejoin-grace", ForServer, "S", DefaultRejoinGraceS, 0, 86400, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "Ball und Schläge eines Getrennten S Sekunden aufheben (0: nie)")},
    {"--max-strokes", ForServer, "N", DefaultMaxStrokes, 0, 1000, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "wer nach N Schlägen nicht eingelocht hat, wird aufgenommen (0: unbegrenzt)")},
    {"--shot-clock", ForServer, "S", DefaultShotClockS, 0, 86400, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "wer als Letzter draußen S Sekunden nicht schlägt, wird aufgenommen (0: nie)")},
    {"--max-connections", ForServer, "N", DefaultMaxConnections, 1, 1000000, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "höchstens N Verbindungen zugleich")},
    {"--max-spectators", ForServer, "N", DefaultMaxSpectators, 0, 1000000, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "höchstens N Zuschauer zugleich (sie zählen auch als Verbindungen)")},
    {"--join-timeout", ForServer, "S", DefaultJoinTimeoutS, 0, 86400, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "wer nach S Sekunden nicht beigetreten ist, wird getrennt (0: nie)")},
    {"--line-timeout", ForServer, "S", DefaultLineTimeoutS, 0, 86400, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "eine nach S Sekunden unfertige Zeile trennt (0: nie)")},
    {"--idle-timeout", ForServer, "S", DefaultIdleTimeoutS, 0, 86400, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "ein Spieler, der S Sekunden schweigt, wird getrennt (0: nie)")},
    {"--max-players-per-address", ForServer, "N", DefaultMaxPlayersPerAddress, 0, 1000, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "höchstens N Spieler von einer Adresse (0: beliebig viele; 127.0.0.1 und ::1 nur, wenn angegeben)")},
    {"--max-connections-per-address", ForServer, "N", DefaultMaxConnectionsPerAddress, 0, 1000000, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "höchstens N Verbindungen von einer Adresse (0: beliebig viele; Loopback nur, wenn angegeben)")},
    {"--connect-rate-per-address", ForServer, "N", DefaultConnectRatePerAddress, 0, 100000, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "höchstens N neue Verbindungen je Sekunde und Adresse, 2N auf einmal (0: beliebig; Loopback nur, "
         "wenn angegeben)")},
    {"--password-file", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "DATEI"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "ein privater Tisch: JOIN erst nach PASSWORD mit der ersten Zeile der DATEI")},
    {"--admin-password-file", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "DATEI"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "ADMIN mit der ersten Zeile der DATEI erlaubt KICK, BAN, MUTE und SAY")},
    {"--course", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "PFAD"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "eine BMP-Datei oder ein Ordner mit Bahnen (sonst test.bmp, dann der "
                                        "installierte Platz); mehrmals: die Kurssätze für neue Tische, der "
                                        "erste für den Haupttisch")},
    {"--max-tables", ForServer, "N", DefaultMaxTables, 1, 1000, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "höchstens N Tische, der Haupttisch mitgezählt (1: nur er)")},
    {"--max-players", ForServer, "N", DefaultMaxPlayers, 1, 100000, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "höchstens N Spieler an allen Tischen zusammen")},
    {"--fleet", ForServer, "NAME", 0, 1, 0, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "mit den Servern derselben PostgreSQL-Datenbank und desselben NAMENs einen Ort bilden: "
         "Tische aller, gemeinsame Bestenlisten (braucht einen festen --port)")},
    {"--fleet-host", ForServer, "RECHNER", 0, 1, 0, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "unter diesem Namen oder dieser Adresse erreichen Spieler diesen Server der Flotte (sonst "
         "der Rechnername)")},
    {"--database", ForServer, "URL", 0, 1, 0, "",
     QT_TRANSLATE_NOOP(
         "Kommandozeile",
         "Ergebnisse und Tische hier aufheben: sqlite:PFAD, postgresql://… oder none (sonst eine "
         "SQLite-Datei im Zustandsordner)")},
    {"--listen", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "ADRESSE"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "nur auf dieser Adresse hören, mehrmals möglich (sonst auf allen, IPv6 und IPv4)")},
    {"--web-port", ForServer, "N", 0, 0, 65535, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "auch für Browser: die Webseite und WebSockets auf Port N (0: ein freier Port)")},
    {"--web-root", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "ORDNER"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile", "die Webseite aus diesem Ordner (sonst die installierte)")},
    {"--trusted-proxy", ForServer, QT_TRANSLATE_NOOP("Kommandozeile", "ADRESSE"), 0, 1, 0, "",
     QT_TRANSLATE_NOOP("Kommandozeile",
                       "X-Forwarded-For dieses Reverse-Proxys glauben, mehrmals möglich (sonst keinem)")},
    {"--log", ForServer, "all|events", 0, 0, 0, "all|events",
     QT_TRANSLATE_NOOP("Kommandozeile", "alles protokollieren oder nur Ereignisse (keine Abfragen)")},
};

// Text rows carry Min 1 and Max 0, a range no number fits. Switches and --log have 0 and 0 and so
// do not count as text.
constexpr bool TakesText(const TOption& Option) {
    return Option.Min > Option.Max;
}

unsigned Bit(TProgramm Programm) {
    return Programm == TProgramm::Server ? ForServer : ForClient;
}

// The name alone is not enough: --port has two rows, and the mask picks the one whose range starts
// at 0 for the server or at 1 for the client. An option of the other program gives nullptr, just
// like an unknown one. The result points into the static table and stays valid.
const TOption* Lookup(TProgramm Programm, std::string_view Name) {
    for (const auto& o : Options)
        if (o.Name == Name && (o.For & Bit(Programm)))
            return &o;
    return nullptr;
}

// Compares whole words between the bars. For "all|events" and the word "events", the first round
// compares "all", drops four characters and then compares "events"; the last word has no bar after
// it, and substr up to npos takes all that is left.
bool IsChoice(std::string_view Choices, std::string_view Word) {
    while (!Choices.empty()) {
        const std::size_t bar = Choices.find('|');
        if (Choices.substr(0, bar) == Word)
            return true;
        if (bar == std::string_view::npos)
            break;
        Choices.remove_prefix(bar + 1);
    }
    return false;
}

// %1… in Pattern filled in one pass, so a value holding "%2" stays as it is.
std::string Fill(const std::string& Pattern, const std::vector<std::string>& Args) {
    std::string out;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        // "%1" gives index 0. A character below '1' gives a negative difference, which becomes a
        // huge std::size_t and fails the test below; a '%' at the very end gets Args.size() and
        // fails it too. Both are then copied as they stand.
        const std::size_t n = i + 1 < Pattern.size() ? std::size_t(Pattern[i + 1] - '1') : Args.size();
        // The limit of 9 keeps the placeholders to the digits 1 to 9; the character after '9'
        // would otherwise count as index 9.
        if (Pattern[i] == '%' && n < Args.size() && n < 9) {
            out += Args[n];
            // Steps onto the digit; the loop's own increment then passes it.
            ++i;
        } else {
            out += Pattern[i];
        }
    }
    return out;
}

// An empty Pattern means no error, which is what the constructor tests. Pattern and Args stay
// apart so that the sentence can be translated before the values are put in.
struct TFehler {
    const char* Pattern = "";
    std::vector<std::string> Args;
};

// Returns the first rule the value breaks. With --max-tables and "0" the range is 1 to 1000, so
// the result is the pattern about whole numbers with the arguments "--max-tables", "1" and "1000".
TFehler CheckValue(const TOption& Option, std::string_view Value) {
    const std::string name(Option.Name);
    if (TakesText(Option)) {
        // An empty text is refused here, so an empty result of Word for a text option means that
        // it was not given.
        if (Value.empty())
            return {QT_TRANSLATE_NOOP("Kommandozeile", "%1 braucht einen Wert (%2)"),
                    {name, std::string(Option.Value)}};
        return {};
    }
    if (!Option.Choices.empty()) {
        if (!IsChoice(Option.Choices, Value))
            return {QT_TRANSLATE_NOOP("Kommandozeile", "%1 braucht einen dieser Werte: %2"),
                    {name, std::string(Option.Choices)}};
        return {};
    }
    const auto number = ReadWhole<std::int64_t>(Value);
    // The test for a missing number has to come first, because the two comparisons dereference it.
    if (!number || *number < Option.Min || *number > Option.Max)
        return {QT_TRANSLATE_NOOP("Kommandozeile", "%1 braucht eine ganze Zahl von %2 bis %3"),
                {name, std::to_string(Option.Min), std::to_string(Option.Max)}};
    return {};
}

} // namespace

std::string_view ProgramName(TProgramm Programm) {
    return Programm == TProgramm::Server ? "Puttzentrale" : "Puttpartie";
}

// Returns the arguments after the program's name without the ones listed here. "-style fusion
// --port 4000" leaves "--port" and "4000". The lists hold names with a single dash only, so the
// options of the table, which start with two, are never taken for one of them.
std::vector<std::string> WithoutQtOptions(int Argc, const char* const* Argv) {
    // QGuiApplication's and QApplication's options, and those of the X11 platform.
    static constexpr std::string_view WithValue[] = {"-platform",      "-platformpluginpath",
                                                     "-platformtheme", "-plugin",
                                                     "-qmljsdebugger", "-qwindowgeometry",
                                                     "-qwindowicon",   "-qwindowtitle",
                                                     "-session",       "-style",
                                                     "-stylesheet",    "-display",
                                                     "-geometry",      "-title",
                                                     "-name",          "-fontengine"};
    static constexpr std::string_view Flags[] = {
        "-reverse", "-widgetcount", "-nograb",      "-dograb",
        "-sync",    "-visual",      "-testability", "-qwindowfullscreen"};
    std::vector<std::string> rest;
    for (int i = 1; i < Argc; ++i) {
        const std::string_view arg = Argv[i];
        // Without a '=' find returns npos and the name is the whole argument.
        const std::string_view name = arg.substr(0, arg.find('='));
        const auto is = [&](const auto& List) {
            return std::find(std::begin(List), std::end(List), name) != std::end(List);
        };
        // A flag counts only when written without a value: "-sync" is dropped, but "-sync=1" stays
        // in the result.
        if (is(Flags) && name == arg)
            continue;
        if (is(WithValue)) {
            // "-style=fusion" is one argument, "-style fusion" two. If the value is missing at the
            // end, the extra step just ends the loop.
            if (name == arg)
                ++i; // the value follows
            continue;
        }
        rest.emplace_back(arg);
    }
    return rest;
}

TKommandozeile::TKommandozeile(TProgramm Programm, int Argc, const char* const* Argv)
    : TKommandozeile(Programm, std::vector<std::string>(Argv + std::min(Argc, 1), Argv + std::max(Argc, 1))) {
}

TKommandozeile::TKommandozeile(TProgramm Programm, const std::vector<std::string>& Args)
    : FProgramm(Programm) {
    // A filled FError ends the loop, so the error kept is the first one and later arguments are
    // not looked at.
    for (std::size_t i = 0; i < Args.size() && FError.empty(); ++i) {
        std::string name = Args[i];
        std::string value;
        bool inlineValue = false;
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value has to be copied before resize cuts it off the name.
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        // Keeps the error twice: FError as the finished German sentence, whose being non-empty
        // marks the failure, and pattern with arguments, from which EarlyExit makes the translated
        // one.
        const auto fail = [this](TFehler Error) {
            FErrorPattern = Error.Pattern;
            FErrorArgs = std::move(Error.Args);
            FError = Fill(FErrorPattern, FErrorArgs);
        };
        const TOption* option = Lookup(Programm, name);
        // Only the client takes a bare word, as its target. For the server the same word goes on
        // to the unknown option below, as do an empty argument and one with a single dash in
        // either program.
        if (!option && Programm == TProgramm::Client && !name.empty() && name.front() != '-') {
            // An empty FTarget can stand for "none yet" because an empty argument never gets this
            // far.
            if (!FTarget.empty()) {
                fail({QT_TRANSLATE_NOOP("Kommandozeile", "nur ein Ziel möglich, nicht auch %1"), {name}});
                break;
            }
            FTarget = Args[i];
            continue;
        }
        if (!option) {
            fail({QT_TRANSLATE_NOOP("Kommandozeile", "unbekannte Option %1"), {name}});
            break;
        }
        if (option->Value.empty()) {
            // Tests inlineValue and not the value, so "--help=" is refused although nothing
            // follows the sign.
            if (inlineValue)
                fail({QT_TRANSLATE_NOOP("Kommandozeile", "%1 nimmt keinen Wert"), {name}});
        } else if (!inlineValue) {
            if (i + 1 >= Args.size()) {
                fail({QT_TRANSLATE_NOOP("Kommandozeile", "%1 braucht einen Wert (%2)"),
                      {name, std::string(option->Value)}});
                break;
            }
            // Takes the next argument whatever it looks like, so a value may itself begin with a
            // dash. The increment keeps the loop from reading it again as an option.
            value = Args[++i];
        }
        if (FError.empty() && !option->Value.empty())
            if (TFehler error = CheckValue(*option, value); *error.Pattern != '\0')
                fail(std::move(error));
        // Repetitions are all kept, in order, because Words returns every one of them.
        FGiven.push_back({name, value}); // a later repetition wins
    }
}

// Searches from the back: after "--port 4000 --port 5000" it finds 5000. The result points into
// FGiven.
const TKommandozeile::TGiven* TKommandozeile::Find(std::string_view Name) const {
    for (auto it = FGiven.rbegin(); it != FGiven.rend(); ++it)
        if (it->Name == Name)
            return &*it;
    return nullptr;
}

bool TKommandozeile::Has(std::string_view Name) const {
    return Find(Name) != nullptr;
}

// The value given or, without one, the row's default. The number alone does not tell whether the
// option was there: --web-port gives 0 when it is missing and also for "--web-port 0", which asks
// for any free port. Has tells the two apart.
std::int64_t TKommandozeile::Number(std::string_view Name) const {
    const TGiven* given = Find(Name);
    const TOption* option = Lookup(FProgramm, Name);
    if (!given)
        return option ? option->Default : 0;
    return ReadWhole<std::int64_t>(given->Value).value_or(0);
}

// Without a given value, a word option yields the first of its choices, so --log yields "all".
// Text options, numbers and switches yield an empty string.
std::string TKommandozeile::Word(std::string_view Name) const {
    if (const TGiven* given = Find(Name))
        return given->Value;
    const TOption* option = Lookup(FProgramm, Name);
    if (option && TakesText(*option))
        return {};
    return option ? std::string(option->Choices.substr(0, option->Choices.find('|'))) : std::string();
}

// Every value in the order of the command line, which matters for --course, where the first one is
// the main table's. No default is filled in: the result is empty when the option was not given.
std::vector<std::string> TKommandozeile::Words(std::string_view Name) const {
    std::vector<std::string> words;
    for (const TGiven& given : FGiven)
        if (given.Name == Name)
            words.push_back(given.Value);
    return words;
}

std::string TKommandozeile::Usage(const TTranslate& Translate) const {
    const auto text = [&](std::string_view German) {
        // The copy provides the terminating zero that Translate needs and a string_view does not
        // promise.
        const std::string german(German);
        return Translate ? Translate(german.c_str()) : german;
    };
    std::string out = text(FProgramm == TProgramm::Client
                               ? QT_TRANSLATE_NOOP("Kommandozeile", "Aufruf: %1 [Optionen] [ZIEL]")
                               : QT_TRANSLATE_NOOP("Kommandozeile", "Aufruf: %1 [Optionen]"));
    // Filled in after the translation, so a translation may put the name anywhere. The test
    // matters because replace throws when given npos as its position.
    if (const std::size_t at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, ProgramName(FProgramm));
    out += "\n";
    for (const auto& o : Options) {
        if (!(o.For & Bit(FProgramm)))
            continue;
        std::string left = "  " + std::string(o.Name);
        // The placeholder is translated, but the choices are not: they are the very words the user
        // has to type.
        if (!o.Value.empty() && o.Choices.empty())
            left += " " + text(o.Value);
        else if (!o.Choices.empty())
            left += " " + std::string(o.Choices);
        // The help texts start in column 26. "  --port N" has 10 characters and is padded with 16
        // blanks; "  --max-players-per-address N" has 29 and gets two blanks instead, so that the
        // texts do not touch.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "  ";
        out += left + text(o.Help);
        // The default in brackets: the first choice for a word option, as "[all]" for --log, and
        // Default for a number. Switches and text options show none.
        if (!o.Choices.empty())
            out += " [" + std::string(o.Choices.substr(0, o.Choices.find('|'))) + "]";
        else if (!o.Value.empty() && !TakesText(o))
            out += " [" + std::to_string(o.Default) + "]";
        out += "\n";
    }
    if (FProgramm == TProgramm::Client)
        out += text(QT_TRANSLATE_NOOP("Kommandozeile",
                                      "ZIEL: Adresse[:Port] oder puttpartie://Adresse[:Port][/Tisch], gleich "
                                      "verbinden und mit dem gemerkten Spitznamen mitspielen")) +
               "\n";
    return out;
}

std::string TKommandozeile::VersionText() const {
    // PUTT_VERSION must expand to a string literal, since it is joined with the literals on either
    // side of it.
    return std::string(ProgramName(FProgramm)) + " " PUTT_VERSION " (Protokoll " + std::string(Version) +
           ")\n";
}

// An empty result means the program goes on; otherwise it is the exit code. An error comes before
// --help, so "--help" beside an unknown option ends with 2 and no usage, and --help comes before
// --version when both are given.
std::optional<int> TKommandozeile::EarlyExit(const TTranslate& Translate) const {
    const std::string program(ProgramName(FProgramm));
    if (!FError.empty()) {
        const auto text = [&](const char* German) {
            return Translate ? Translate(German) : std::string(German);
        };
        // Translates the bare pattern and fills it afterwards, because FError already contains the
        // arguments and no longer matches a text in the catalogue.
        const std::string error = Fill(text(FErrorPattern), FErrorArgs);
        const std::string hint =
            Fill(text(QT_TRANSLATE_NOOP("Kommandozeile", "%1 --help zeigt alle Optionen.")), {program});
        std::fprintf(stderr, "%s: %s\n%s\n", program.c_str(), error.c_str(), hint.c_str());
        return 2;
    }
    if (Has("--help")) {
        // Usage already ends with a line end, and fputs, unlike puts, adds no second one.
        std::fputs(Usage(Translate).c_str(), stdout);
        return 0;
    }
    if (Has("--version")) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace Protokoll
