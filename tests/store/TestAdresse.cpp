/*
 * Table-driven checks of a parser that turns a database address into either a filled-in address or
 * an error text, and of the function that picks the default SQLite file. Callers test the parser's
 * Address first: it is empty on refusal, and Error then says why. Accepted addresses are also
 * turned back into text with Shown(), which hides the password. The environment is passed in as a
 * function, so no case depends on the variables of the test process.
 */
#include "U_Datenbankadresse.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using TArt = TDatenbankadresse::TArt;

TEST(DatabaseAddress, ReadsEachForm) {
    struct TCase {
        const char* Text;
        TArt Art;
        const char *Path, *Host;
        int Port;
        const char *User, *Password, *Name;
        const char* Shown;
    };
    const TCase cases[] = {
        {"none", TArt::None, "", "", 0, "", "", "", "none"},
        {"sqlite:putt.db", TArt::Sqlite, "putt.db", "", 0, "", "", "", "sqlite:putt.db"},
        {"sqlite:/var/lib/p/x.sqlite", TArt::Sqlite, "/var/lib/p/x.sqlite", "", 0, "", "", "",
         "sqlite:/var/lib/p/x.sqlite"},
        {"sqlite:///var/lib/x", TArt::Sqlite, "/var/lib/x", "", 0, "", "", "", "sqlite:/var/lib/x"},
        {"postgresql://db.example:5433/putt", TArt::Postgres, "", "db.example", 5433, "", "", "putt",
         "postgresql://db.example:5433/putt"},
        {"postgres://anna:ge%40heim@db/putt", TArt::Postgres, "", "db", 0, "anna", "ge@heim", "putt",
         "postgresql://anna:***@db/putt"},
        {"postgresql://[::1]:6000/p", TArt::Postgres, "", "::1", 6000, "", "", "p",
         "postgresql://[::1]:6000/p"},
        {"postgresql:///putt?host=/run/postgresql&port=5444&user=putt", TArt::Postgres, "", "/run/postgresql",
         5444, "putt", "", "putt", "postgresql://putt@/run/postgresql:5444/putt"},
        {"postgresql://", TArt::Postgres, "", "", 0, "", "", "", "postgresql:///"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto got = ParseDatabaseAddress(c.Text);
        // An ASSERT leaves the test function on failure, which is needed here because the lines
        // below dereference Address.
        ASSERT_TRUE(got.Address) << got.Error;
        EXPECT_EQ(got.Address->Art, c.Art);
        EXPECT_EQ(got.Address->Path, c.Path);
        EXPECT_EQ(got.Address->Host, c.Host);
        EXPECT_EQ(got.Address->Port, c.Port);
        EXPECT_EQ(got.Address->User, c.User);
        EXPECT_EQ(got.Address->Password, c.Password);
        EXPECT_EQ(got.Address->Name, c.Name);
        EXPECT_EQ(got.Address->Shown(), c.Shown);
    }
}

TEST(DatabaseAddress, KeepsOtherParametersForLibpq) {
    const auto got = ParseDatabaseAddress("postgresql://h/d?sslmode=require&connect_timeout=3");
    ASSERT_TRUE(got.Address) << got.Error;
    // The order of the pairs counts too: a sorted container would put connect_timeout before
    // sslmode and fail.
    const std::vector<std::pair<std::string, std::string>> expected{{"sslmode", "require"},
                                                                    {"connect_timeout", "3"}};
    EXPECT_EQ(got.Address->Parameters, expected);
}

// A written port 0 is refused, so a parsed port of 0 can only mean that none was given. A colon
// with no password after it is refused as well, rather than read as an empty password.
TEST(DatabaseAddress, RefusesWhatItCannotRead) {
    // A value with a space or ';' would reach libpq as a second parameter.
    for (const char* text :
         {"", "sqlite:", "mysql://h/d", "SQLITE:x", "postgresql://h:0/d", "postgresql://h:99999/d",
          "postgresql://h:x/d", "postgresql://[::1/d", "postgresql://[::1]x/d", "postgresql://a%4@h/d",
          "postgresql://a:@h/d", "postgresql://h/d?sslmode", "postgresql://h/d?sslmode=re%20quire",
          "postgresql://h/d?options=a;b", "postgresql://h/d?Key=v", "postgresql://h/d?a='x'"}) {
        SCOPED_TRACE(text);
        const auto got = ParseDatabaseAddress(text);
        EXPECT_FALSE(got.Address);
        EXPECT_NE(got.Error, "");
    }
}

TEST(DatabaseAddress, DefaultFileIsInTheStateFolder) {
    struct TCase {
        std::map<std::string, std::string> Env;
        const char* Path;
    };
    // STATE_DIRECTORY comes before HOME, may be a colon-separated list whose first entry is taken,
    // and holds the file directly. Under XDG_DATA_HOME and HOME a puttzentrale folder is put in
    // between. With nothing set the path is empty.
    const TCase cases[] = {
        {{{"STATE_DIRECTORY", "/var/lib/puttzentrale"}, {"HOME", "/h"}},
         "/var/lib/puttzentrale/puttzentrale.sqlite"},
        {{{"STATE_DIRECTORY", "/var/lib/a:/var/lib/b"}}, "/var/lib/a/puttzentrale.sqlite"},
        {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/puttzentrale/puttzentrale.sqlite"},
        // A relative XDG_DATA_HOME is to be ignored.
        {{{"XDG_DATA_HOME", "x"}, {"HOME", "/h"}}, "/h/.local/share/puttzentrale/puttzentrale.sqlite"},
        {{}, ""},
    };
    for (const TCase& c : cases) {
        // An unset variable reads as an empty string, so the function under test cannot tell unset
        // from empty.
        const auto env = [&](const char* Name) {
            const auto it = c.Env.find(Name);
            return it == c.Env.end() ? std::string() : it->second;
        };
        EXPECT_EQ(DefaultSqlitePath(env), c.Path);
    }
}

} // namespace
