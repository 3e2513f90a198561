// The server without a window: log to standard output, stop on SIGINT/SIGTERM.
#pragma once

#include "U_Ablage.h"
#include "U_Kommandozeile.h"
#include "U_Puttzentrale.h"
#include "U_Server.h"

// Runs the headless server with the options already read; returns the
// process exit status.
int RunHeadless(const Protokoll::TKommandozeile& Options);

// The transport's limits as the command line sets them (seconds there,
// milliseconds in the limits); used by the window too.
TServer::TLimits ServerLimits(const Protokoll::TKommandozeile& Options);

// Who may sit at the table as the command line sets it; used by the window too.
TPuttzentrale::TAccess ServerAccess(const Protokoll::TKommandozeile& Options);
// --course after the first, --max-tables and --max-players.
TPuttzentrale::TTableLimits ServerTables(const Protokoll::TKommandozeile& Options);

// The store --database names (the window's too). An unreadable address is a
// bad command line (Exit 2); a refused database stops the start (Exit 1,
// the reason on standard error); the default file that cannot be made only
// costs a warning in Log: the game goes on without it. Null on Exit.
std::unique_ptr<TAblage> OpenStore(const Protokoll::TKommandozeile& Options, TLog& Log, int& Exit);
// The store's news from its thread, into the log.
void PassReports(TAblage& Store, TLog& Log);
