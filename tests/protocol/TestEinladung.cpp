// Invitation links: what reads, what does not, and that a made link reads back.
#include "U_Einladung.h"
#include "U_Kommandozeile.h"

#include <gtest/gtest.h>

namespace {

using Einladung::TFehler;

// The table fixes the edges. The scheme reads in any case while the host keeps its own; blanks
// around the link and one closing slash are dropped. Ports run from 1 to 65535 in plain digits,
// and 000003000 is refused despite its value. A table name may have 20 characters, not 21. An IPv6
// host needs brackets, as its colons could not be told from the port's, and percent escapes are
// not decoded.
TEST(Einladung, ParsesHostsPortsAndTables) {
    // The defaults let a bad link be listed with its text and error alone.
    struct TCase {
        const char* Text;
        TFehler Error;
        const char* Host = "";
        std::uint16_t Port = 0;
        const char* Table = "";
    } cases[] = {
        {"puttpartie://example.org", TFehler::None, "example.org", 3000},
        {"puttpartie://example.org:4000", TFehler::None, "example.org", 4000},
        {"puttpartie://example.org/tisch_1", TFehler::None, "example.org", 3000, "tisch_1"},
        {"PuttPartie://Example.org:1/", TFehler::None, "Example.org", 1},
        {"  puttpartie://10.0.0.2:3001/a-b/ \n", TFehler::None, "10.0.0.2", 3001, "a-b"},
        {"puttpartie://[::1]", TFehler::None, "::1", 3000},
        {"puttpartie://[2001:db8::7]:65535/main", TFehler::None, "2001:db8::7", 65535, "main"},
        {"puttpartie://[::ffff:10.0.0.1]:5", TFehler::None, "::ffff:10.0.0.1", 5},
        {"puttpartie://12345678901234567890.x/12345678901234567890", TFehler::None, "12345678901234567890.x",
         3000, "12345678901234567890"},
        {"example.org", TFehler::NotALink},
        {"puttpartie:example.org", TFehler::NotALink},
        {"http://example.org", TFehler::NotALink},
        {"puttpartie://", TFehler::NoHost},
        {"puttpartie://:3000", TFehler::NoHost},
        {"puttpartie://[]:3000", TFehler::NoHost},
        {"puttpartie://::1", TFehler::BadHost},
        {"puttpartie://[::1", TFehler::BadHost},
        {"puttpartie://[::1]x", TFehler::BadHost},
        {"puttpartie://[fe80::1%25eth0]", TFehler::BadHost},
        {"puttpartie://[example.org]", TFehler::BadHost},
        {"puttpartie://exa%6dple.org", TFehler::BadHost},
        {"puttpartie://exa mple.org", TFehler::BadHost},
        {"puttpartie://example.org:0", TFehler::BadPort},
        {"puttpartie://example.org:65536", TFehler::BadPort},
        {"puttpartie://example.org:+5", TFehler::BadPort},
        {"puttpartie://example.org:", TFehler::BadPort},
        {"puttpartie://example.org:000003000", TFehler::BadPort},
        {"puttpartie://example.org/123456789012345678901", TFehler::BadTable},
        {"puttpartie://example.org/t%C3%BC", TFehler::BadTable},
        {"puttpartie://example.org/a/b", TFehler::UnknownPart},
        {"puttpartie://example.org//", TFehler::UnknownPart},
        {"puttpartie://user@example.org", TFehler::UnknownPart},
        {"puttpartie://example.org/a?pw=1", TFehler::UnknownPart},
        {"puttpartie://example.org#a", TFehler::UnknownPart},
    };
    for (const auto& c : cases) {
        // 3000 is the port for links that name none, which is why the first case expects it.
        const Einladung::TLink link = Einladung::ParseLink(c.Text, 3000);
        EXPECT_EQ(link.Error, c.Error) << c.Text;
        if (c.Error == TFehler::None) {
            EXPECT_EQ(link.Host, c.Host) << c.Text;
            EXPECT_EQ(link.Port, c.Port) << c.Text;
            EXPECT_EQ(link.Table, c.Table) << c.Text;
        } else {
            EXPECT_EQ(link.Host, "") << c.Text; // nothing of a bad link is used
        }
    }
}

TEST(Einladung, MadeLinksReadBack) {
    struct TCase {
        const char* Host;
        std::uint16_t Port;
        const char* Table;
        const char* Link;
    } cases[] = {
        {"example.org", 3000, "", "puttpartie://example.org:3000"},
        {"2001:db8::7", 4000, "tisch", "puttpartie://[2001:db8::7]:4000/tisch"},
        {"127.0.0.1", 1, "a_b-c", "puttpartie://127.0.0.1:1/a_b-c"},
    };
    for (const auto& c : cases) {
        // MakeLink writes the port even when it is 3000, so the link does not depend on the
        // reader's default. It adds the brackets an IPv6 host needs, and ParseLink takes them off
        // again.
        EXPECT_EQ(Einladung::MakeLink(c.Host, c.Port, c.Table), c.Link);
        // No case uses port 9, so a port that was lost on the way would show up as 9 instead of
        // matching by chance.
        const Einladung::TLink back = Einladung::ParseLink(c.Link, 9);
        EXPECT_EQ(back.Error, TFehler::None) << c.Link;
        EXPECT_EQ(back.Host, c.Host);
        EXPECT_EQ(back.Port, c.Port);
        EXPECT_EQ(back.Table, c.Table);
    }
}

// The client takes one target beside its options; the server none.
TEST(Einladung, CommandLineTakesOneTargetForTheClientOnly) {
    using Protokoll::TKommandozeile;
    using Protokoll::TProgramm;
    // Error is empty when the line was accepted. Target is checked in both outcomes: after a
    // second target the first one, "a", stays in place, while the server reports a bare word as an
    // unknown option and keeps no target.
    struct TCase {
        TProgramm Programm;
        std::vector<std::string> Args;
        std::string Error;
        std::string Target;
    } cases[] = {
        {TProgramm::Client, {"puttpartie://h:1/t"}, "", "puttpartie://h:1/t"},
        {TProgramm::Client, {"--port", "4000", "[::1]:5"}, "", "[::1]:5"},
        {TProgramm::Client, {"host", "--port=4000"}, "", "host"},
        {TProgramm::Client, {"a", "b"}, "nur ein Ziel möglich, nicht auch b", "a"},
        {TProgramm::Server, {"host"}, "unbekannte Option host", ""},
    };
    for (const auto& c : cases) {
        // The parser has to know which options take a value: in --port 4000 [::1]:5 the 4000
        // belongs to the port, and [::1]:5 is the target. The target may also stand before the
        // options.
        const TKommandozeile line(c.Programm, c.Args);
        EXPECT_EQ(line.Error(), c.Error) << testing::PrintToString(c.Args);
        EXPECT_EQ(line.Target(), c.Target) << testing::PrintToString(c.Args);
    }
}

} // namespace
