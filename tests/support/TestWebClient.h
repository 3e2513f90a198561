// A browser's side of the web port for tests: the handshake written out,
// frames made and read by libwslay's client context (masked, as a browser
// sends them). Bytes in, bytes out; TWebTestConnection puts it on a socket.
#pragma once

#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wslay_event_context;

class TWebFrames {
public:
    TWebFrames();
    ~TWebFrames();
    TWebFrames(const TWebFrames&) = delete;
    TWebFrames& operator=(const TWebFrames&) = delete;

    // Frames of one message (opcode 1 text, 2 binary, 8 close, 9 ping).
    std::string Message(std::string_view Payload, int Opcode = 1);
    // Frames from the server: the messages they complete, as "<opcode>:<payload>".
    std::vector<std::string> Read(std::string_view Bytes);

    wslay_event_context* FCtx = nullptr;
    std::string_view FIn;
    std::string FOut;
    std::vector<std::string> FMessages;
};

// "GET /ws" with the headers a browser sends; Extra lines end with CR LF.
std::string UpgradeRequest(const std::string& Extra = {});

// A WebSocket client on 127.0.0.1 (or From) speaking protocol lines.
class TWebTestConnection {
public:
    explicit TWebTestConnection(std::uint16_t Port, const std::string& Extra = {},
                                const char* From = nullptr);
    // The upgrade's response came and was 101.
    bool Upgraded() const { return FUpgraded; }
    void Send(const std::string& Line) { SendRaw(FFrames.Message(Line)); }
    void SendRaw(const std::string& Bytes);
    // The next text message; false on time-out or another kind of message.
    bool NextLine(std::string& Line, int TimeoutMs = 15000);
    std::string Ask(const std::string& Line, int TimeoutMs = 15000);
    bool WaitClosed(int TimeoutMs = 15000);
    std::uint16_t LocalPort() const { return FSocket->localPort(); }
    // The response head of the upgrade.
    const std::string& Response() const { return FResponse; }

private:
    std::unique_ptr<QTcpSocket> FSocket;
    TWebFrames FFrames;
    std::vector<std::string> FPending;
    std::string FResponse;
    bool FUpgraded = false;
};
