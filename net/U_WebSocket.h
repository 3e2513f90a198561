// One connection of the web port: HTTP/1.1 requests for the web client's
// files, then, on the endpoint TWebSite::SocketPath, the upgrade to a
// WebSocket whose frames libwslay reads and writes. Each text message is one
// protocol line, without its line end: UTF-8 on the wire, Latin-1 as the
// game speaks it (a character beyond Latin-1 arrives as '?').
//
// Bytes in, bytes out, no socket: the transport (U_Server.h) reads and
// writes them, and keeps its limits and time-outs for the connection as for
// any other. What closes it: a bad request (answered first), "Connection:
// close", a close frame, a protocol error, a binary message, a message that
// holds a line end or is longer than MaxMessage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class TWebSite;
struct wslay_event_context;

class TWebSocket {
public:
    // Request line and headers of one HTTP request, at most.
    static constexpr std::size_t MaxRequest = 8192;

    // MaxMessage bounds a message's UTF-8 bytes. FromProxy: the peer is one
    // of the site's trusted proxies, whose X-Forwarded-For names the client.
    TWebSocket(const TWebSite& Site, std::size_t MaxMessage, bool FromProxy);
    ~TWebSocket();
    TWebSocket(const TWebSocket&) = delete;
    TWebSocket& operator=(const TWebSocket&) = delete;

    // Bytes from the peer. Each text message goes to Lines with '\n' after
    // it; what the peer is owed (responses, the handshake, pongs, the close)
    // is appended to Out.
    void Read(std::string_view Bytes, std::string& Lines, std::string& Out);
    // One line as one text message, appended to Out; nothing unless Open.
    void Write(std::string_view Line, std::string& Out);

    bool Open() const { return FState == TState::Socket; }
    // True once, after the Read that made the connection a WebSocket.
    bool TakeUpgrade();
    // File bodies and what follows them wait here rather than in Out, so a
    // peer's unsent bytes stay under the transport's cap whatever the files'
    // size; More moves up to Room bytes of them to Out.
    bool Pending() const { return !FQueue.empty(); }
    void More(std::string& Out, std::size_t Room);
    // The connection goes once Out is written and nothing is pending.
    bool Closing() const { return FState == TState::Closing; }
    // Why it closes, for the log; empty for an ordinary end.
    const std::string& Failure() const { return FFailure; }
    // The client's address as a trusted proxy named it; empty otherwise.
    const std::string& Forwarded() const { return FForwarded; }

private:
    enum class TState { Http, Socket, Closing };
    friend struct TWslayCallbacks;

    // One whole request head; false when the connection is done with HTTP.
    bool Answer(std::string_view Head, std::string& Out);
    void Respond(std::string& Out, std::string_view Status, std::string_view Body, bool Close);
    bool Upgrade(std::string_view Key, std::string& Out);
    void ReadFrames(std::string_view Bytes, std::string& Lines, std::string& Out);
    void Fail(std::string Why, std::uint16_t Code);
    void Pump(std::string& Out);
    void Message(int Opcode, std::string_view Payload);
    // Text for the peer: into Out, or behind what is pending.
    void Emit(std::string& Out, std::string_view Text);
    // A file's body, which outlives the connection: queued, not copied, when large.
    void EmitBody(std::string& Out, std::string_view Body);

    struct TPiece {
        std::string Owned;     // text made for this peer
        std::string_view Site; // or a file of the site
        std::size_t Sent = 0;
        std::string_view Rest() const { return (Site.data() ? Site : std::string_view(Owned)).substr(Sent); }
    };

    const TWebSite& FSite;
    const std::size_t FMaxMessage;
    const bool FFromProxy;
    TState FState = TState::Http;
    bool FUpgraded = false;
    std::string FHead;                   // an HTTP request not yet complete
    wslay_event_context* FCtx = nullptr; // from the upgrade on
    std::string_view FIn;                // what RecvCallback still hands out
    std::string* FOut = nullptr;         // where SendCallback writes
    std::string* FLines = nullptr;       // where MessageCallback writes
    std::string FText;                   // one message, converted
    std::string FFailure;
    std::string FForwarded;
    std::deque<TPiece> FQueue;
    std::string FScratch; // frames made while something is pending
};
