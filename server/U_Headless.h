// The server without a window: log to standard output, stop on SIGINT/SIGTERM.
#pragma once

#include <QStringList>

// Runs the headless server; returns the process exit status.
int RunHeadless(const QStringList& Arguments);
