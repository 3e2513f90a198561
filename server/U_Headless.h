// The server without a window: log to standard output, stop on SIGINT/SIGTERM.
#pragma once

#include "U_Optionen.h"

// Runs the headless server with the options already read; returns the
// process exit status.
int RunHeadless(const Protokoll::TKommandozeile& Options);
