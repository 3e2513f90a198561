// A scripted stand-in for the game server on 127.0.0.1: the test reads every
// request line the client sends and writes the answer itself.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFakeServer {
public:
    TFakeServer(); // listens on a free port
    std::uint16_t Port() const { return FServer.serverPort(); }

    // Waits for the next connection; later calls talk to it.
    bool WaitClient(int TimeoutMs = 5000);
    // The next request line of the current connection, without its CR LF;
    // "<timeout>" when none comes.
    std::string NextLine(int TimeoutMs = 5000);
    // Waits for a request, answers Reply and returns the request.
    std::string Answer(const std::string& Reply);
    // The request lines before Marker (which is consumed); "<timeout>" last when it never comes.
    std::vector<std::string> LinesUntil(const std::string& Marker, int TimeoutMs = 5000);
    // Every byte received on the current connection so far.
    const std::string& Raw();

    void SendRaw(const std::string& Bytes);
    void Reply(const std::string& Line) { SendRaw(Line + "\r\n"); }
    void CloseClient();
    // The client closed the current connection.
    bool WaitClosed(int TimeoutMs = 5000);

private:
    void Pull();

    QTcpServer FServer;
    std::unique_ptr<QTcpSocket> FClient;
    std::string FRaw;     // every byte of the current connection
    std::string FPending; // the bytes not yet taken as lines
};
