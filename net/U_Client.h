// The client's line transport: one TCP connection to the server, one line
// sent at a time, every received line handed to LineReceived in order.
// Connection events (established, failed, lost) go to virtual operations so
// that no owner waits for a reply that cannot come.
#pragma once

#include "U_LineBuffer.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QTcpSocket;
class QObject;

class TClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TClient {
public:
    // A reply line that does not end within this many bytes closes the connection.
    static constexpr std::size_t MaxLine = 1u << 20;

    enum class TLink { Connecting, Connected, Failed, Lost };

    // Starts the name lookup and the connection attempt and returns at once.
    // Throws TClientError for an empty host.
    TClient(const std::string& Host, std::uint16_t Port);
    virtual ~TClient();

    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // Sends Line and CR LF in one piece; dropped while not connected.
    void Send(std::string_view Line);

    TLink GetLink() const { return FLink; }
    bool IsConnected() const { return FLink == TLink::Connected; }
    // Why the connection failed or was lost (German, for the user).
    const std::string& GetLinkMessage() const { return FLinkMessage; }

    // Closes the connection; reported as lost with this message.
    void Disconnect(const std::string& Message);

protected:
    virtual void LineReceived(std::string_view Line) { (void)Line; }
    virtual void ConnectionEstablished() {}
    virtual void ConnectionFailed(const std::string& Message) { (void)Message; }
    virtual void ConnectionLost(const std::string& Message) { (void)Message; }

private:
    void ReadSocket();
    void SetLink(TLink Link, const std::string& Message);

    std::unique_ptr<QObject> FContext;
    QTcpSocket* FSocket = nullptr; // owned by FContext
    TLineBuffer FBuffer;
    TLink FLink = TLink::Connecting;
    std::string FLinkMessage;
    std::string FOut;
};
