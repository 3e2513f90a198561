// The client's line transport: one TCP connection to the server, every
// received line handed to LineReceived in order. Lines sent between Hold and
// Release leave in one write. Connection events (established, failed, lost)
// go to virtual operations so that no owner waits for a reply that cannot come.
//
// The same class runs without a socket as an in-process twin (TInProcess):
// what it sends goes to a sink, Receive hands it bytes as if they were read,
// Establish and Drop play the connection events. Tests and fuzzers drive the
// game logic above it this way.
#pragma once

#include "U_LineBuffer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
    struct TInProcess {};
    using TSink = std::function<void(std::string_view Bytes)>;

    // Starts the name lookup and the connection attempt and returns at once.
    // Throws TClientError for an empty host.
    TClient(const std::string& Host, std::uint16_t Port);
    // The twin: starts connecting; nothing happens until Establish or Drop.
    TClient(TInProcess, TSink Sink);
    virtual ~TClient();

    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // Sends Line and CR LF in one piece; dropped while not connected.
    void Send(std::string_view Line);
    // Lines sent until the matching Release go out in one write.
    void Hold() { ++FHeld; }
    void Release();

    TLink GetLink() const { return FLink; }
    bool IsConnected() const { return FLink == TLink::Connected; }
    // Why the connection failed or was lost (for the user; German unless a
    // translation is set).
    const std::string& GetLinkMessage() const { return FLinkMessage; }
    // Turns a marked German text into the user's language; the program sets it,
    // so this library needs no translation machinery of its own.
    using TTranslate = std::function<std::string(const char* German)>;
    static void SetTranslate(TTranslate Translate);

    // Closes the connection; reported as lost with this message. Nothing
    // happens once the link has failed or is lost.
    void Disconnect(const std::string& Message);

    // Twin only (nothing on a TCP client): bytes as if read from the socket,
    // the connection standing, the connection lost (or failed while connecting).
    void Receive(std::string_view Bytes);
    void Establish();
    void Drop(const std::string& Message);

protected:
    // Each of these runs from the event loop, never inside the constructor.
    // ConnectionEstablished comes at most once; after it at most one
    // ConnectionLost, without it at most one ConnectionFailed. The owner may
    // destroy the object inside any of them.
    virtual void LineReceived(std::string_view Line) { (void)Line; }
    virtual void ConnectionEstablished() {}
    virtual void ConnectionFailed(const std::string& Message) { (void)Message; }
    virtual void ConnectionLost(const std::string& Message) { (void)Message; }

private:
    // Outlives the object while one of its handlers runs, so a handler can
    // tell that the owner destroyed the object under it.
    struct TGuard {
        bool Alive = true;
        int Depth = 0; // handlers running
    };
    class THandlerScope;

    // At most a bounded number of bytes unless All (the last lines before a close).
    void ReadSocket(bool All = false);
    void QueueRead();
    // Frames Data; false when the connection was closed or the owner is gone.
    bool Take(std::string_view Data, const THandlerScope& Scope);
    void Flush();
    void Deliver();
    void SocketError(int Error);
    void SocketClosed();
    void SetLink(TLink Link, const std::string& Message);
    void ReportLink();

    std::unique_ptr<QObject> FContext;
    QTcpSocket* FSocket = nullptr; // owned by FContext
    bool FReadQueued = false;      // a ReadSocket waits in the event loop
    TLineBuffer FBuffer;
    TLink FLink = TLink::Connecting;
    std::string FLinkMessage;
    std::optional<int> FBrokenBy; // the error that broke the connection before it closed
    std::string FOut;
    int FHeld = 0;
    TSink FSink; // the twin's
    std::string FHost;
    std::uint16_t FPort = 0;
    std::shared_ptr<TGuard> FGuard;
    std::deque<std::string> FInbox; // complete lines not yet handed on
    bool FDelivering = false;
    bool FConstructing = true;
    bool FWasConnected = false;
    bool FReportedConnected = false;
    bool FReportedEnd = false;
};
