// The server without a window: log to standard output, stop on SIGINT/SIGTERM.
#pragma once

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
