/*
 * Keeps at most one repeating timer in a server's loop, since starting again first cancels the old
 * one.
 */
#include "U_Takt.h"

#include "U_Puttzentrale.h"

void TTakt::Start(TPuttzentrale& Server) {
    Stop();
    FServer = &Server;
    FTimer = Server.Transport().Loop().Every(IntervalMs, [&Server] { Server.MoveBalls(); });
}

void TTakt::Stop() {
    if (FServer)
        FServer->Transport().Loop().Cancel(FTimer);
    FServer = nullptr;
    FTimer = 0;
}
