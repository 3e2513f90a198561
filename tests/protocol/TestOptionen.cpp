// The command line of both programs: one reader, one usage text.
#include "U_Kommandozeile.h"

#include <QProcess>

#include <gtest/gtest.h>

using Protokoll::TKommandozeile;
using Protokoll::TProgramm;

namespace {

// The argument lists leave out the program's own name. A refused line yields one exact German
// message, in which the range depends on the program: the server takes port 0, while the client
// starts at 1. Digits must stand alone, so "+5" and " 5" are refused like 65536.
TEST(Optionen, ReadsValuesAndRefusesWhatItDoesNotKnow) {
    struct TCase {
        TProgramm Programm;
        std::vector<std::string> Args;
        std::string Error; // empty: the line reads
        // Compared only in rows that read; the 3000 in refused rows is filler. In the row where
        // "--port" is the value of --course it does count: the word was used up as a path, so the
        // port keeps its default.
        std::int64_t Port;
    } cases[] = {
        {TProgramm::Server, {}, "", 3000},
        {TProgramm::Server, {"--port", "0"}, "", 0},
        {TProgramm::Server, {"--port=4000"}, "", 4000},
        {TProgramm::Server, {"--port", "1", "--port", "2"}, "", 2}, // the last one wins
        {TProgramm::Client, {"--port", "0"}, "--port braucht eine ganze Zahl von 1 bis 65535", 3000},
        {TProgramm::Server, {"--port", "65536"}, "--port braucht eine ganze Zahl von 0 bis 65535", 3000},
        {TProgramm::Server, {"--port", "+5"}, "--port braucht eine ganze Zahl von 0 bis 65535", 3000},
        {TProgramm::Server, {"--port", " 5"}, "--port braucht eine ganze Zahl von 0 bis 65535", 3000},
        {TProgramm::Server, {"--port"}, "--port braucht einen Wert (N)", 3000},
        {TProgramm::Server, {"--headless=1"}, "--headless nimmt keinen Wert", 3000},
        {TProgramm::Client, {"--headless"}, "unbekannte Option --headless", 3000},
        {TProgramm::Server, {"port"}, "unbekannte Option port", 3000},
        {TProgramm::Server, {"--log", "none"}, "--log braucht einen dieser Werte: all|events", 3000},
        {TProgramm::Server, {"--course", "--port"}, "", 3000}, // any text is a path, even an option's name
        {TProgramm::Server, {"--course="}, "--course braucht einen Wert (PFAD)", 3000},
        {TProgramm::Server, {"--course"}, "--course braucht einen Wert (PFAD)", 3000},
        {TProgramm::Client, {"--course", "platz"}, "unbekannte Option --course", 3000},
    };
    for (const auto& c : cases) {
        const TKommandozeile line(c.Programm, c.Args);
        EXPECT_EQ(line.Error(), c.Error) << testing::PrintToString(c.Args);
        // An accepted line reports an empty error, and only then do its values mean anything.
        if (c.Error.empty()) {
            EXPECT_EQ(line.Number("--port"), c.Port) << testing::PrintToString(c.Args);
        }
    }
}

// Qt's own options are left to QApplication; ours, and anything unknown, stay.
TEST(Optionen, QtOptionsAreLeftOut) {
    // Argv starts with the program's name, as main gets it, and Rest is expected without it, ready
    // for TKommandozeile.
    struct TCase {
        std::vector<const char*> Argv;
        std::vector<std::string> Rest;
    } cases[] = {
        {{"p", "-platform", "offscreen", "--port", "4000"}, {"--port", "4000"}},
        {{"p", "-style=fusion", "-reverse", "--headless"}, {"--headless"}},
        {{"p", "--port", "-platform"}, {"--port"}}, // a Qt option takes its value even at the end
        {{"p", "-reverse=1", "-platformx", "--style"}, {"-reverse=1", "-platformx", "--style"}},
        {{"p"}, {}},
    };
    // The size is cast because argc is an int. It is also what a failing row prints, so it helps
    // to find the row.
    for (const TCase& c : cases)
        EXPECT_EQ(Protokoll::WithoutQtOptions(int(c.Argv.size()), c.Argv.data()), c.Rest) << c.Argv.size();
    // What is left reads as before.
    const char* argv[] = {"p", "-platform", "offscreen", "--port", "4000"};
    // The 5 must match the entries of argv. The pair "-platform offscreen" goes, "--port 4000"
    // stays, and the reader then finds 4000 instead of the default 3000.
    EXPECT_EQ(TKommandozeile(TProgramm::Server, Protokoll::WithoutQtOptions(5, argv)).Number("--port"), 4000);
}

// Asking for an option that was not given is no error: a switch answers false, and Number and Word
// answer the table's default.
TEST(Optionen, DefaultsComeFromTheTable) {
    const TKommandozeile none(TProgramm::Server, std::vector<std::string>{});
    EXPECT_FALSE(none.Has("--headless"));
    EXPECT_EQ(none.Number("--rejoin-grace"), 120);
    EXPECT_EQ(none.Word("--log"), "all");
    EXPECT_EQ(none.Word("--course"), "");
    // The values differ from the defaults on purpose: a grace of 0 must come back as 0 and not as
    // the 120 of an option left out. The path keeps its space, since each list entry is one
    // argument and is not split again.
    const TKommandozeile given(
        TProgramm::Server, {"--headless", "--log", "events", "--rejoin-grace", "0", "--course", "a b/platz"});
    EXPECT_EQ(given.Word("--course"), "a b/platz");
    EXPECT_TRUE(given.Has("--headless"));
    EXPECT_EQ(given.Word("--log"), "events");
    EXPECT_EQ(given.Number("--rejoin-grace"), 0);
}

// --headless belongs to the server alone and --port to both, so the pair shows that the text is
// filtered by program. Searching for "--port N" also checks that the value's placeholder is
// printed.
TEST(Optionen, UsageNamesEveryOptionOfItsProgramOnly) {
    const std::string server = TKommandozeile(TProgramm::Server, std::vector<std::string>{}).Usage();
    const std::string client = TKommandozeile(TProgramm::Client, std::vector<std::string>{}).Usage();
    EXPECT_NE(server.find("--headless"), std::string::npos);
    EXPECT_NE(server.find("--port N"), std::string::npos);
    EXPECT_EQ(client.find("--headless"), std::string::npos);
    EXPECT_NE(client.find("--port N"), std::string::npos);
}

// Both programs answer --help and --version without opening a window, and
// a bad command line with status 2.
TEST(Optionen, ProgramsPrintUsageAndExit) {
    // Language comes last and has a default, so that rows in German can leave it out.
    struct TCase {
        const char* Program;
        QStringList Args;
        int Status;
        const char* Out;                // in standard output (0) or standard error (2)
        const char* Language = nullptr; // PUTT_LANGUAGE; none: German
    } cases[] = {
        {PUTTZENTRALE_BIN, {"--help"}, 0, "Aufruf: Puttzentrale"},
        {PUTTPARTIE_BIN, {"--help"}, 0, "Aufruf: Puttpartie"},
        {PUTTPARTIE_BIN, {"--help"}, 0, "Usage: Puttpartie [options]", "en"},
        {PUTTZENTRALE_BIN, {"--version"}, 0, "Puttzentrale "},
        {PUTTPARTIE_BIN, {"--version"}, 0, "Puttpartie "},
        {PUTTZENTRALE_BIN, {"--headless", "--bogus"}, 2, "unbekannte Option --bogus"},
        {PUTTPARTIE_BIN, {"--port", "x"}, 2, "--port braucht"},
        {PUTTPARTIE_BIN,
         {"--bogus"},
         2,
         "unknown option --bogus\nPuttpartie --help shows all options.",
         "en"},
        {PUTTZENTRALE_BIN,
         {"--headless", "--bogus"},
         2,
         "unknown option --bogus\nPuttzentrale --help shows all options.",
         "en"},
        {PUTTZENTRALE_BIN, {"--help"}, 0, "Usage: Puttzentrale [options]", "en"},
        {PUTTZENTRALE_BIN, {"--help"}, 0, "  --course PATH           a BMP file or a folder of holes", "en"},
    };
    for (const auto& c : cases) {
        QProcess p;
        // The child inherits the surroundings it needs to start, but PUTT_LANGUAGE is set in each
        // run, to "de" if the row names none. Otherwise the setting of whoever runs the tests
        // would decide which text appears.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PUTT_LANGUAGE", c.Language ? c.Language : "de");
        p.setProcessEnvironment(environment);
        p.start(c.Program, c.Args);
        // This is false after 20 seconds and also when the program could not be started. The test
        // stops here, because an exit code or output read from such a process would prove nothing.
        ASSERT_TRUE(p.waitForFinished(20000)) << c.Program;
        // The exit code below is only meaningful after a normal exit, not after a crash.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.Status) << c.Program << " " << c.Args.join(' ').toStdString();
        // The stream follows from the expected status, not the actual one: usage and version must
        // be on standard output, complaints on standard error. Text on the wrong stream fails the
        // row even if its wording is right.
        const QByteArray text = c.Status == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        EXPECT_TRUE(text.contains(c.Out)) << text.toStdString();
    }
}

} // namespace
