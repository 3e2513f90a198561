/*
 * Opens and inspects real TCP connections for tests. The free functions pick ports by listening on
 * port 0 for a moment, try a connect, or read the keepalive of a socket this process holds.
 * TTestConnection wraps one client socket: its constructor connects, NextLine gathers bytes in
 * FBuffer and cuts lines off it, and Ask and Silent build on NextLine. Its waits go through
 * WaitUntil, so a server living in the same Qt event loop can work meanwhile.
 */
#include "TestNet.h"

#include "TestLines.h"

#include <QHostAddress>
#include <QTcpServer>

#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

std::uint16_t FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    // The probe's destructor gives the port back on return, so the caller should bind it soon.
    return probe.serverPort();
}

std::uint16_t ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    // Read before close(), as a server that no longer listens reports port 0.
    const std::uint16_t port = probe.serverPort();
    probe.close();
    return port;
}

std::string PeerId(std::uint16_t LocalPort) {
    return "127.0.0.1:" + std::to_string(LocalPort);
}

namespace {

std::uint16_t PortOf(const sockaddr_storage& A) {
    if (A.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(A).sin_port);
    if (A.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(A).sin6_port);
    // Other socket families have no port; 0 keeps them from matching a real one.
    return 0;
}

int IntOption(int Fd, int Level, int Name) {
    int value = -1;
    socklen_t len = sizeof value;
    return ::getsockopt(Fd, Level, Name, &value, &len) == 0 ? value : -1;
}

} // namespace

// Tries every descriptor of the process in turn and reports the first match. If the directory
// can't be opened, the loop has nothing to visit and the answer is "none".
std::string KeepaliveOf(std::uint16_t LocalPort, std::uint16_t PeerPort) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Both calls must succeed, which leaves out plain files and listening sockets, as they
        // have no peer.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // With both ends of a loopback connection in this process, the order of the ports tells
        // them apart: the server's end has them the other way round.
        if ((LocalPort != 0 && PortOf(local) != LocalPort) || PortOf(peer) != PeerPort)
            continue;
        // A failed query gives -1 and so also reads as "off".
        if (IntOption(fd, SOL_SOCKET, SO_KEEPALIVE) <= 0)
            return "off";
        return "on " + std::to_string(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE)) + " " +
               std::to_string(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL)) + " " +
               std::to_string(IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT));
    }
    return "none";
}

bool Accepts(const std::string& Host, std::uint16_t Port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QString::fromStdString(Host)), Port);
    // Blocks without running the event loop. The kernel completes the connect from the listen
    // backlog, so a server in this same thread need not run for it.
    return socket.waitForConnected(2000);
}

TTestConnection::TTestConnection(std::uint16_t Port, const std::string& Host, const char* From)
    : FHost(Host), FSocket(std::make_unique<QTcpSocket>()) {
    // The local address has to be bound before the connect starts; port 0 lets the system choose
    // the port.
    if (From)
        FSocket->bind(QHostAddress(QString::fromLatin1(From)), 0);
    FSocket->connectToHost(QHostAddress(QString::fromStdString(Host)), Port);
    // A server that answers and closes at once may have done both before we look.
    WaitUntil([this] {
        const auto state = FSocket->state();
        return state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState;
    });
}

bool TTestConnection::Connected() const {
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

void TTestConnection::SendRaw(const std::string& Bytes) {
    FSocket->write(Bytes.data(), qint64(Bytes.size()));
    FSocket->flush();
}

bool TTestConnection::NextLine(std::string& Line, int TimeoutMs) {
    return WaitUntil(
        [&] {
            // Bytes after the first line stay in FBuffer for the next call, so two replies
            // arriving together are returned one by one. On a time-out Line is left unchanged.
            const QByteArray data = FSocket->readAll();
            FBuffer.append(data.constData(), std::size_t(data.size()));
            auto line = TakeLine(FBuffer);
            if (line)
                Line = std::move(*line);
            return line.has_value();
        },
        TimeoutMs);
}

std::string TTestConnection::Ask(const std::string& Line, int TimeoutMs) {
    Send(Line);
    // The oldest unread line counts as the reply, so earlier replies must have been read before.
    std::string reply;
    return NextLine(reply, TimeoutMs) ? reply : "<timeout>";
}

bool TTestConnection::Silent(int Ms) {
    std::string line;
    // A line that does arrive is consumed here; an unfinished one still counts as silence.
    return !NextLine(line, Ms);
}

bool TTestConnection::WaitClosed(int TimeoutMs) {
    return WaitUntil([this] { return FSocket->state() == QAbstractSocket::UnconnectedState; }, TimeoutMs);
}
