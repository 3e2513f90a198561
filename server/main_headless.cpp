// The server without a window. It links no drawing or widget library, so a
// machine without a desktop runs it; the service starts this program.
// "Puttzentrale --headless" runs the same code inside the window program.
#include "U_Headless.h"
#include "U_Kommandozeile.h"
#include "U_Log.h"

#include <QCoreApplication>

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
    if (const auto status = options.EarlyExit())
        return *status;
    if (options.Has("--start")) {
        std::fputs("Puttzentrale-headless: --start gilt nur für das Fenster (Puttzentrale --start)\n",
                   stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    return RunHeadless(options);
}
