// A raw POSIX connection for fault tests: it can reset, half-close or flood.
#pragma once

#include "TestNet.h"

#include <QTcpSocket>

#include <cstdint>
#include <string>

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
