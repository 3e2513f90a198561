// Fixtures for fault tests: a game server on a free loopback port, a raw
// POSIX connection that can reset, half-close or flood, and the check that
// the player table holds exactly the players still connected.
#pragma once

#include "TestNet.h"
#include "U_Log.h"
#include "U_Puttzentrale.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Keeps only the error lines (a flood of requests would fill a full log) and
// counts the replies to one peer.
class TErrorLog : public TLog {
public:
    void Add(std::string_view Line) override;
    bool HasErrorFor(const std::string& Id) const;
    std::vector<std::string> Errors;
    std::vector<std::string> Notices; // the transport's own lines
    std::string Watch;                // peer id whose replies are counted
    std::size_t Answered = 0;         // replies logged for Watch
};

struct TFaultServer {
    QTemporaryDir Dir;
    std::string CoursePath;
    TErrorLog Log;
    std::unique_ptr<TPuttzentrale> Server;

    explicit TFaultServer(const TServer::TLimits& Limits = {});
    std::uint16_t Port() const { return Server->ListeningPort(); }
    // Peer ids of the occupied slots.
    std::multiset<std::string> OccupiedIds() const;
};

// A 60 x 40 course with a wall frame and the start at (10, 10).
QImage FaultCourse();

// "127.0.0.1:" and the local port: how the server names this connection.
std::string PeerId(std::uint16_t LocalPort);

// A client socket without Qt: blocking connect, then non-blocking I/O, so a
// test can fill the kernel's buffers, half-close or reset at will.
class TRawConnection {
public:
    // RecvBuffer > 0 shrinks the receive buffer before connecting.
    explicit TRawConnection(std::uint16_t Port, int RecvBuffer = 0);
    ~TRawConnection();
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    bool Connected() const { return FFd >= 0; }
    std::uint16_t LocalPort() const { return FLocalPort; }
    std::string Id() const { return PeerId(FLocalPort); }

    // Sends as much of Bytes as the kernel takes now; -1 once the connection is gone.
    long SendSome(const std::string& Bytes);
    // Sends all of Bytes, letting the event loop run while the kernel is full.
    bool SendAll(const std::string& Bytes, int TimeoutMs = 5000);
    // The next reply line without CR LF; false on time-out or end of stream.
    bool NextLine(std::string& Line, int TimeoutMs = 5000);
    std::string Ask(const std::string& Line, int TimeoutMs = 5000);
    // True once the server has closed its end (read gives end of stream or an error).
    bool WaitClosed(int TimeoutMs = 5000);
    // No more sending; replies still arrive.
    void HalfClose();
    // Closes with RST instead of FIN.
    void Reset();
    void Close();

private:
    int FFd = -1;
    std::uint16_t FLocalPort = 0;
    std::string FBuffer;
    bool FEof = false;
    void ReadAvailable();
};

// Sets SO_LINGER 0 and aborts: the peer sees a reset, not an orderly close.
void ResetSocket(QTcpSocket& Socket);

// The table holds exactly the players of Ids, and a new connection is answered
// at once.
void ExpectTableAndAnswers(TFaultServer& F, const std::multiset<std::string>& Ids);
