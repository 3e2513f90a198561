// Helpers for tests over real loopback connections.
#pragma once

#include "TestWait.h"

#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <string>

// A loopback port that was free a moment ago, for a server started later.
std::uint16_t FreePort();

// A loopback port with nothing listening on it.
std::uint16_t ClosedPort();

// Whether a plain connect to Host ("::1", "127.0.0.1") and Port is accepted.
bool Accepts(const std::string& Host, std::uint16_t Port);

// "127.0.0.1:" and the local port: how the server names a loopback connection.
std::string PeerId(std::uint16_t LocalPort);

// The TCP keepalive of this process's socket from LocalPort to PeerPort
// (0: any): "on <idle s> <interval s> <probes>" or "off"; "none" when no
// such socket is open.
std::string KeepaliveOf(std::uint16_t LocalPort, std::uint16_t PeerPort);

// A line-based test client on 127.0.0.1 (or Host, "::1" for IPv6). Reply
// lines end with CR LF.
class TTestConnection {
public:
    // From: the local address to connect from (any of 127.0.0.0/8 can be bound).
    explicit TTestConnection(std::uint16_t Port, const std::string& Host = "127.0.0.1",
                             const char* From = nullptr);
    bool Connected() const;
    // Sends raw bytes as they are.
    void SendRaw(const std::string& Bytes);
    // Sends Line and CR LF.
    void Send(const std::string& Line) { SendRaw(Line + "\r\n"); }
    // The next reply line without CR LF; false on time-out.
    bool NextLine(std::string& Line, int TimeoutMs = 15000);
    // Sends Line and returns the reply line, or "<timeout>".
    std::string Ask(const std::string& Line, int TimeoutMs = 15000);
    // True when nothing arrives within Ms.
    bool Silent(int Ms = 200);
    bool WaitClosed(int TimeoutMs = 15000);
    QTcpSocket& Socket() { return *FSocket; }
    std::uint16_t LocalPort() const { return FSocket->localPort(); }
    // How the server names this connection: "127.0.0.1:port", "[::1]:port".
    std::string Id() const {
        return FHost.find(':') != std::string::npos ? "[" + FHost + "]:" + std::to_string(LocalPort())
                                                    : FHost + ":" + std::to_string(LocalPort());
    }

private:
    std::string FHost;
    std::unique_ptr<QTcpSocket> FSocket;
    std::string FBuffer;
};
