// The server without a window. It links no drawing or widget library, so a
// machine without a desktop runs it; the service starts this program.
// "Puttzentrale --headless" runs the same code inside the window program.
#include "U_Headless.h"
#include "U_Kommandozeile.h"
#include "U_Log.h"
#include "U_Sprache.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    const Protokoll::TKommandozeile options(Protokoll::TProgramm::Server, argc, argv);
    // The service's bad command line is an error line for the journal.
    if (!options.Error().empty() && IsJournalStream(STDERR_FILENO)) {
        std::fprintf(stderr, "%sPuttzentrale: %s\n", PriorityPrefix(TLog::TPriority::Error).data(),
                     options.Error().c_str());
        return 2;
    }
    QTranslator english; // the command line's texts, kept with the client's
    const bool inEnglish = Protokoll::UiLanguage() != QLatin1String("de") &&
                           english.load(QStringLiteral(":/i18n/Puttpartie_en.qm"));
    const auto text = [&](const char* German) {
        return Protokoll::CommandLineText(english, inEnglish, German);
    };
    if (const auto status = options.EarlyExit(text))
        return *status;
    if (options.Has("--start")) {
        std::fprintf(stderr, "Puttzentrale-headless: %s\n",
                     text(QT_TRANSLATE_NOOP("Kommandozeile",
                                            "--start gilt nur für das Fenster (Puttzentrale --start)"))
                         .c_str());
        return 2;
    }
    QCoreApplication app(argc, argv);
    Protokoll::LoadTranslations(app, QStringLiteral("Puttzentrale"),
                                Protokoll::UiLanguage()); // the log lines
    return RunHeadless(options);
}
