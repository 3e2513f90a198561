// The login panel's rules for the address and the nickname, as tables.
#include "U_Anmeldung.h"

#include <gtest/gtest.h>

using Anmeldung::ParseAddress;
using Anmeldung::ParseNickname;

// Each typed text is parsed with 3000 as the default port, so an accepted row expecting 3000 shows
// the default being filled in.
TEST(Anmeldung, AddressForms) {
    struct TRow {
        const char* Typed;
        const char* Host; // nullptr: refused
        std::uint16_t Port;
    };
    // The port range is tested at both ends: 1 and 65535 pass, 0 and 65536 do not. A leading zero
    // stays decimal, 03232 giving 3232. Brackets separate an IPv6 host from its port; without
    // them, text with several colons such as 2001:db8::7 is taken whole as the host, with the
    // default port.
    const TRow rows[] = {
        {"localhost", "localhost", 3000},
        {"127.0.0.1", "127.0.0.1", 3000},
        {"  127.0.0.1\t", "127.0.0.1", 3000},
        {"localhost:3232", "localhost", 3232},
        {"host:1", "host", 1},
        {"host:65535", "host", 65535},
        {"host:03232", "host", 3232},
        {"[::1]:3232", "::1", 3232},
        {"[fe80::1%eth0]:80", "fe80::1%eth0", 80},
        {"[::1]", "::1", 3000},
        {"::1", "::1", 3000},
        {"2001:db8::7", "2001:db8::7", 3000},
        {"", nullptr, 0},
        {"   ", nullptr, 0},
        {"127.0.0. 1", nullptr, 0},
        {"local\thost", nullptr, 0},
        {"host:", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:65536", nullptr, 0},
        {"host:99999999999", nullptr, 0},
        {"host:-1", nullptr, 0},
        {"host:+80", nullptr, 0},
        {"host:80x", nullptr, 0},
        {":3000", nullptr, 0},
        {"[::1]:", nullptr, 0},
        {"[::1]x", nullptr, 0},
        {"[]:3000", nullptr, 0},
        {"[::1", nullptr, 0},
        {"::1]:3000", nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.Typed + "\"");
        const Anmeldung::TAddress a = ParseAddress(row.Typed, 3000);
        // A refused row checks only that there is an error; it must leave the loop body here, as
        // its null Host cannot be compared with a string.
        if (!row.Host) {
            EXPECT_FALSE(a.Error.empty()) << a.Host << ":" << a.Port;
            continue;
        }
        EXPECT_EQ(a.Error, "");
        EXPECT_EQ(a.Host, row.Host);
        EXPECT_EQ(a.Port, row.Port);
    }
    EXPECT_NE(ParseAddress("127.0.0. 1", 3000).Error.find("Leerzeichen"), std::string::npos);
    EXPECT_NE(ParseAddress("host:0", 3000).Error.find("1 bis 65535"), std::string::npos);
    EXPECT_EQ(ParseAddress("host", 4123).Port, 4123) << "--port sets the default";
}

TEST(Anmeldung, NicknameFollowsTheProtocolRule) {
    struct TRow {
        QString Typed;
        std::string Wire; // empty: refused
        const char* Told;
    };
    // The limit counts characters: twenty times U+00E9 fits as 20 Latin-1 bytes, though UTF-8
    // would need 40, while 21 letters are refused. The umlaut in the second row likewise becomes
    // the single byte F6.
    const TRow rows[] = {
        {"Anna", "Anna", ""},
        {QString::fromUtf8("J\u00f6rg"), "J\xf6rg", ""},
        {QString(20, QChar(0xE9)), std::string(20, '\xe9'), ""},
        {QString(21, 'a'), "", "h\u00f6chstens 20 Zeichen"},
        {"", "", "Spitznamen eingeben"},
        {"Anna Lena", "", "Leerzeichen"},
        {"Anna\nSTART", "", "Steuerzeichen"},
        {QString("A") + QChar(0x7F), "", "Steuerzeichen"},
        {"---", "", "\u201e---\u201c"},
        {QString::fromUtf8("Max\U0001F600"), "", "Latin-1"},
        {QString::fromUtf8("\u0416enja"), "", "Latin-1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Typed.toStdString());
        const Anmeldung::TNickname n = ParseNickname(row.Typed);
        EXPECT_EQ(n.Wire, row.Wire);
        // Told is a fragment that the error text must contain, so the wording around it may
        // change.
        if (row.Wire.empty())
            EXPECT_NE(n.Error.find(row.Told), std::string::npos) << n.Error;
        else
            EXPECT_EQ(n.Error, "");
    }
}
