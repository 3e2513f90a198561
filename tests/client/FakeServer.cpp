/*
 * Plays the server end of one TCP connection at a time for a test. WaitClient must succeed first;
 * from then on Pull copies whatever has arrived into two buffers, one kept whole for Raw and one
 * that NextLine consumes line by line. The waits hand WaitUntil a condition to poll, so no signals
 * are connected here.
 */
#include "FakeServer.h"

#include "TestLines.h"
#include "TestWait.h"

#include <QHostAddress>

TFakeServer::TFakeServer() {
    FServer.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool TFakeServer::WaitClient(int TimeoutMs) {
    if (!WaitUntil([this] { return FServer.hasPendingConnections(); }, TimeoutMs))
        return false;
    FClient.reset(FServer.nextPendingConnection());
    // The socket arrives as a child of FServer; detaching it leaves FClient as its single owner.
    FClient->setParent(nullptr);
    FRaw.clear();
    FPending.clear();
    return true;
}

void TFakeServer::Pull() {
    if (!FClient)
        return;
    const QByteArray data = FClient->readAll();
    FRaw.append(data.constData(), std::size_t(data.size()));
    FPending.append(data.constData(), std::size_t(data.size()));
}

const std::string& TFakeServer::Raw() {
    Pull();
    return FRaw;
}

std::string TFakeServer::NextLine(int TimeoutMs) {
    std::optional<std::string> line;
    WaitUntil(
        [&] {
            Pull();
            line = TakeLine(FPending);
            return line.has_value();
        },
        TimeoutMs);
    return line ? *line : "<timeout>";
}

std::string TFakeServer::Answer(const std::string& ReplyLine) {
    std::string request = NextLine();
    Reply(ReplyLine);
    return request;
}

std::vector<std::string> TFakeServer::LinesUntil(const std::string& Marker, int TimeoutMs) {
    std::vector<std::string> lines;
    for (;;) {
        // The timeout starts afresh for each line: with 5000 ms, three lines arriving 4 s apart
        // are all still collected.
        std::string line = NextLine(TimeoutMs);
        if (line == Marker)
            return lines;
        lines.push_back(line);
        if (line == "<timeout>")
            return lines;
    }
}

void TFakeServer::SendRaw(const std::string& Bytes) {
    if (!FClient)
        return;
    FClient->write(Bytes.data(), qint64(Bytes.size()));
    FClient->flush();
}

void TFakeServer::CloseClient() {
    if (FClient)
        FClient->disconnectFromHost();
}

bool TFakeServer::WaitClosed(int TimeoutMs) {
    // Without a client this is false at once.
    return FClient && WaitUntil(
                          [this] {
                              Pull();
                              return FClient->state() == QAbstractSocket::UnconnectedState;
                          },
                          TimeoutMs);
}
