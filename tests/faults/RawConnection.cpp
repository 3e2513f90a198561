/*
 * Drives a bare loopback socket whose sends and reads return at once, so waiting is left to
 * WaitUntil and a server in the same thread can go on working. Received bytes collect in FBuffer
 * until a line is taken or WaitClosed drops them. FFd is -1 whenever no socket is held, and FEof
 * stays set once the stream has ended or failed.
 */
#include "RawConnection.h"

#include "TestLines.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

TRawConnection::TRawConnection(std::uint16_t Port, int RecvBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    // Must precede connect, because TCP settles its window scaling in the handshake.
    if (RecvBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &RecvBuffer, sizeof RecvBuffer);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake from the listen backlog; no event loop needed.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return;
    }
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    FLocalPort = ntohs(local.sin_port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Set last, so every earlier return leaves Connected() false.
    FFd = fd;
}

TRawConnection::~TRawConnection() {
    Close();
}

long TRawConnection::SendSome(const std::string& Bytes) {
    if (FFd < 0)
        return -1;
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test program.
    const ssize_t n = ::send(FFd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    if (n >= 0)
        return long(n);
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

bool TRawConnection::SendAll(const std::string& Bytes, int TimeoutMs) {
    std::size_t sent = 0;
    return WaitUntil(
               [&] {
                   const long n = SendSome(Bytes.substr(sent));
                   // An error also ends the wait early; the count after it turns that into false.
                   // If 6 of 10 bytes went out, the next try sends the last 4.
                   if (n < 0)
                       return true;
                   sent += std::size_t(n);
                   return sent == Bytes.size();
               },
               TimeoutMs) &&
           sent == Bytes.size();
}

void TRawConnection::ReadAvailable() {
    char buf[65536];
    while (FFd >= 0 && !FEof) {
        const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
        if (n > 0) {
            FBuffer.append(buf, std::size_t(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            FEof = true;
        break;
    }
}

bool TRawConnection::NextLine(std::string& Line, int TimeoutMs) {
    bool got = false;
    WaitUntil(
        [&] {
            ReadAvailable();
            // Looked at before FEof, so lines that came in ahead of the end are still handed out,
            // one per call.
            if (auto line = TakeLine(FBuffer)) {
                Line = std::move(*line);
                got = true;
            }
            return got || FEof;
        },
        TimeoutMs);
    return got;
}

std::string TRawConnection::Ask(const std::string& Line, int TimeoutMs) {
    if (!SendAll(Line + "\r\n", TimeoutMs))
        return "<not sent>";
    std::string reply;
    return NextLine(reply, TimeoutMs) ? reply : "<timeout>";
}

bool TRawConnection::WaitClosed(int TimeoutMs) {
    return WaitUntil(
        [&] {
            ReadAvailable();
            // Unread replies are thrown away, so no line can be read after this.
            FBuffer.clear();
            return FEof;
        },
        TimeoutMs);
}

void TRawConnection::HalfClose() {
    if (FFd >= 0)
        ::shutdown(FFd, SHUT_WR);
}

void TRawConnection::Reset() {
    if (FFd < 0)
        return;
    // Lingering for zero seconds makes close drop unsent data and send RST.
    const linger hard{1, 0};
    ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    Close();
}

void TRawConnection::Close() {
    if (FFd >= 0)
        ::close(FFd);
    // Lets the destructor run after Close or Reset without closing a reused descriptor.
    FFd = -1;
}

void ResetSocket(QTcpSocket& Socket) {
    // The option has to be set before abort, which gives up the descriptor.
    const linger hard{1, 0};
    ::setsockopt(int(Socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    Socket.abort();
}
