#include "TestNet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

std::uint16_t FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

TTestConnection::TTestConnection(std::uint16_t Port) : FSocket(std::make_unique<QTcpSocket>()) {
    FSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
    WaitUntil([this] { return FSocket->state() == QAbstractSocket::ConnectedState; });
}

bool TTestConnection::Connected() const { return FSocket->state() == QAbstractSocket::ConnectedState; }

void TTestConnection::SendRaw(const std::string& Bytes) {
    FSocket->write(Bytes.data(), qint64(Bytes.size()));
    FSocket->flush();
}

bool TTestConnection::PopLine(std::string& Line) {
    const auto lf = FBuffer.find('\n');
    if (lf == std::string::npos)
        return false;
    Line = FBuffer.substr(0, lf);
    if (!Line.empty() && Line.back() == '\r')
        Line.pop_back();
    FBuffer.erase(0, lf + 1);
    return true;
}

bool TTestConnection::NextLine(std::string& Line, int TimeoutMs) {
    return WaitUntil(
        [&] {
            const QByteArray data = FSocket->readAll();
            FBuffer.append(data.constData(), std::size_t(data.size()));
            return PopLine(Line);
        },
        TimeoutMs);
}

std::string TTestConnection::Ask(const std::string& Line, int TimeoutMs) {
    Send(Line);
    std::string reply;
    return NextLine(reply, TimeoutMs) ? reply : "<timeout>";
}

bool TTestConnection::Silent(int Ms) {
    std::string line;
    return !NextLine(line, Ms);
}

bool TTestConnection::WaitClosed(int TimeoutMs) {
    return WaitUntil([this] { return FSocket->state() == QAbstractSocket::UnconnectedState; }, TimeoutMs);
}
