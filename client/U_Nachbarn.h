// The servers on the local network, as the platform's DNS-SD responder
// (Avahi's daemon) finds them: service type _puttpartie._tcp, each resolved
// to an address, a port and its TXT record. Widget-free.
//
// Avahi runs its own thread; Changed is called on that thread whenever the
// list or the responder's state changed, so the owner posts it to its own
// loop and reads Found and State there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNachbarn {
public:
    struct TNachbar {
        std::string Name;
        std::string Host; // an address ("192.168.1.5", "fe80::1"), for the login box
        std::uint16_t Port = 0;
        std::string Version; // of the protocol; empty when the record names none
        int Tables = 1;
        int Players = 0;
        bool Private = false;
        bool operator==(const TNachbar&) const = default;
    };

    enum class TStand { Searching, Running, NoResponder };

    // A TXT record's strings read into N: unknown keys and bad numbers are
    // left as they were (a record is what any host on the network says).
    static void ReadTxt(const std::vector<std::string>& Txt, TNachbar& N);

    explicit TNachbarn(std::function<void()> Changed);
    ~TNachbarn();
    TNachbarn(const TNachbarn&) = delete;
    TNachbarn& operator=(const TNachbarn&) = delete;

    // By name; one entry a service even where it answers on several addresses.
    std::vector<TNachbar> Found() const;
    TStand Stand() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
