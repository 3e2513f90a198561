#include "FakeServer.h"

#include "TestNet.h"

#include <QHostAddress>

TFakeServer::TFakeServer() {
    FServer.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

bool TFakeServer::WaitClient(int TimeoutMs) {
    if (!WaitUntil([this] { return FServer.hasPendingConnections(); }, TimeoutMs))
        return false;
    FClient.reset(FServer.nextPendingConnection());
    FClient->setParent(nullptr);
    FRaw.clear();
    FRead = 0;
    return true;
}

void TFakeServer::Pull() {
    if (!FClient)
        return;
    const QByteArray data = FClient->readAll();
    FRaw.append(data.constData(), std::size_t(data.size()));
}

const std::string& TFakeServer::Raw() {
    Pull();
    return FRaw;
}

std::string TFakeServer::NextLine(int TimeoutMs) {
    std::size_t lf = std::string::npos;
    const bool ok = WaitUntil(
        [&] {
            Pull();
            lf = FRaw.find('\n', FRead);
            return lf != std::string::npos;
        },
        TimeoutMs);
    if (!ok)
        return "<timeout>";
    std::string line = FRaw.substr(FRead, lf - FRead);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    FRead = lf + 1;
    return line;
}

std::string TFakeServer::Answer(const std::string& ReplyLine) {
    std::string request = NextLine();
    Reply(ReplyLine);
    return request;
}

std::vector<std::string> TFakeServer::LinesUntil(const std::string& Marker, int TimeoutMs) {
    std::vector<std::string> lines;
    for (;;) {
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
    return FClient && WaitUntil(
                          [this] {
                              Pull();
                              return FClient->state() == QAbstractSocket::UnconnectedState;
                          },
                          TimeoutMs);
}

std::uint16_t ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const std::uint16_t port = probe.serverPort();
    probe.close();
    return port;
}
