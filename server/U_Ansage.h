// The server announced on the local network by DNS-SD, through the
// platform's responder (Avahi's daemon over the system bus), never one of
// our own: service type _puttpartie._tcp, a TXT record with the protocol
// version, the table and player counts and whether a password is needed.
//
// Avahi runs its own thread (a threaded poll), so the announcement fits the
// window's Qt loop and the headless server's epoll loop alike: the owner
// calls Tick from its loop about once a second with the current figures and
// gets back the lines for its log, each said once. Without a responder the
// server runs as ever and says so once; a responder that comes later is
// taken up by itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPuttzentrale;

inline constexpr const char* ServiceType = "_puttpartie._tcp";

class TAnsage {
public:
    struct TDaten {
        std::string Name; // the service's name as the list shows it
        std::uint16_t Port = 0;
        int Tables = 1;
        int Players = 0;
        bool Private = false;
        bool operator==(const TDaten&) const = default;
    };

    // The TXT record's strings for Daten ("v=1.0", "tables=1", "players=3", "access=open").
    static std::vector<std::string> TxtRecord(const TDaten& Daten);
    // "Puttzentrale auf <host>", and the port where it is not the default.
    static std::string DefaultName(std::uint16_t Port);
    // The figures of a running server; Private: it asks for a password.
    static TDaten Of(const TPuttzentrale& Server, bool Private);

    explicit TAnsage(const TDaten& Daten);
    ~TAnsage();
    TAnsage(const TAnsage&) = delete;
    TAnsage& operator=(const TAnsage&) = delete;

    // New figures go into the TXT record; returns the log lines since the last call.
    std::vector<std::string> Tick(const TDaten& Daten);
    // The responder has the service (tests).
    bool Announced() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
