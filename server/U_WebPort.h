// The web port as the command line sets it: --web-port N (off unless
// given), --web-root ORDNER, --trusted-proxy ADRESSE. Used by the headless
// server and the window alike.
#pragma once

#include "U_Kommandozeile.h"
#include "U_Server.h"

#include <cstdint>
#include <string>
#include <vector>

struct TWebPortOptions {
    bool On = false;
    std::uint16_t Port = 0; // 0 picks a free port
    std::string Root;       // empty: WebRoot()
    std::vector<std::string> TrustedProxies;
};

TWebPortOptions WebPortOptions(const Protokoll::TKommandozeile& Options);

// The web client's folder: beside the programs in a build tree, else the
// installed one; empty when neither holds an index.html.
std::string WebRoot();

// The page's address for a browser: http://ADDRESS:PORT/ (IPv6 in brackets).
std::string WebLink(const std::string& Address, std::uint16_t Port);

// Reads the site and listens on the transport's addresses. Throws
// TServerError or std::runtime_error (no site, bad proxy address).
void OpenWebPort(TServer& Transport, const TWebPortOptions& Options,
                 const std::vector<std::string>& ListenOn);
