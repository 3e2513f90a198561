// What the web port serves besides its WebSocket endpoint: the web client's
// built files, read once at start and kept in memory, and which peers are
// reverse proxies whose forwarded address is believed.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TWebSite {
public:
    struct TFile {
        std::string Type; // Content-Type
        std::string Body;
    };
    // The path the page opens its WebSocket on.
    static constexpr std::string_view SocketPath = "/ws";
    // Guards the memory a mistaken --web-root (a home folder) would take.
    static constexpr std::size_t MaxBytes = 32u << 20;

    TWebSite() = default;
    // The regular files directly in Folder; "/" serves index.html. Throws
    // std::runtime_error when the folder cannot be read, holds no
    // index.html, or is larger than MaxBytes.
    static TWebSite FromFolder(const std::string& Folder);

    void Add(std::string Path, std::string Body);
    // The file for a request's path (query cut off), or null.
    const TFile* Find(std::string_view Path) const;
    std::size_t FileCount() const { return FFiles.size(); }

    // Addresses (IPv4 or IPv6, in any spelling inet_pton reads) whose
    // X-Forwarded-For is taken as the peer's address.
    void SetTrustedProxies(const std::vector<std::string>& Addresses);
    bool Trusts(const std::string& Address) const;

private:
    std::map<std::string, TFile, std::less<>> FFiles;
    std::vector<std::string> FProxies; // as the transport spells addresses
};

// An address in the transport's spelling (an IPv4 address mapped into IPv6
// reads as IPv4; IPv6 canonical, no brackets); empty when Text is none.
std::string CanonicalAddress(std::string_view Text);
