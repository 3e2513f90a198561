// Verzoegerung: a TCP proxy that holds every byte for a fixed time in each
// direction, so that a client on loopback sees the round trip of a far
// server (twice the delay).
//
//   Verzoegerung --listen PORT --to PORT [--host HOST] [--delay MS]
//
// Every accepted connection gets its own connection to HOST:PORT; bytes are
// passed on in order, each chunk DELAY ms after it was read. Either side
// closing closes the other once what it sent has been passed on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

// One direction of one connection: bytes read from From go to To Delay ms later.
class TStrecke : public QObject {
public:
    TStrecke(QTcpSocket* From, QTcpSocket* To, int DelayMs, const QElapsedTimer& Clock)
        : QObject(From), FFrom(From), FTo(To), FDelayMs(DelayMs), FClock(Clock) {
        FTimer.setSingleShot(true);
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, [this] { Pass(); });
        connect(FFrom, &QTcpSocket::readyRead, this, [this] { Read(); });
    }
    void Read() {
        const QByteArray data = FFrom->readAll();
        if (!data.isEmpty())
            FQueue.push_back({FClock.elapsed() + FDelayMs, data});
        Schedule();
    }
    // The other side closed: close this one after the last chunk.
    void CloseWhenPassed() {
        FCloseAfter = true;
        Schedule();
    }

private:
    struct TChunk {
        qint64 Due;
        QByteArray Data;
    };
    void Schedule() {
        if (FQueue.empty()) {
            if (FCloseAfter)
                FTo->disconnectFromHost();
            return;
        }
        if (!FTimer.isActive())
            FTimer.start(int(std::max<qint64>(0, FQueue.front().Due - FClock.elapsed())));
    }
    void Pass() {
        const QAbstractSocket::SocketState state = FTo->state();
        if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            return; // Read runs again once the server side stands
        while (!FQueue.empty() && FQueue.front().Due <= FClock.elapsed()) {
            if (state == QAbstractSocket::ConnectedState)
                FTo->write(FQueue.front().Data);
            FQueue.pop_front();
        }
        Schedule();
    }

    QTcpSocket* FFrom;
    QTcpSocket* FTo;
    int FDelayMs;
    const QElapsedTimer& FClock;
    std::deque<TChunk> FQueue;
    QTimer FTimer;
    bool FCloseAfter = false;
};

void Join(QTcpSocket* Client, const QString& Host, quint16 Port, int DelayMs, const QElapsedTimer& Clock) {
    auto* server = new QTcpSocket(Client);
    Client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto* up = new TStrecke(Client, server, DelayMs, Clock);
    auto* down = new TStrecke(server, Client, DelayMs, Clock);
    QObject::connect(server, &QTcpSocket::connected, server, [server, up] {
        server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        up->Read(); // what the client sent while the connection was made
    });
    QObject::connect(server, &QTcpSocket::disconnected, Client, [down] { down->CloseWhenPassed(); });
    QObject::connect(server, &QTcpSocket::errorOccurred, Client, [Client](QAbstractSocket::SocketError) {
        if (Client->state() == QAbstractSocket::ConnectedState)
            Client->disconnectFromHost();
    });
    QObject::connect(Client, &QTcpSocket::disconnected, Client, [up, Client] {
        up->CloseWhenPassed();
        Client->deleteLater();
    });
    server->connectToHost(Host, Port);
}

int Usage() {
    std::fprintf(stderr, "Verzoegerung --listen PORT --to PORT [--host HOST] [--delay MS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    quint16 listen = 0;
    quint16 to = 0;
    QString host = "127.0.0.1";
    int delay = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return Usage();
        bool ok = false;
        const QString value = args[++i];
        if (a == "--listen") {
            listen = quint16(value.toUInt(&ok));
        } else if (a == "--to") {
            to = quint16(value.toUInt(&ok));
        } else if (a == "--host") {
            host = value;
            ok = true;
        } else if (a == "--delay") {
            delay = value.toInt(&ok);
            ok = ok && delay >= 0;
        }
        if (!ok)
            return Usage();
    }
    if (to == 0)
        return Usage();
    QElapsedTimer clock;
    clock.start();
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, listen)) {
        std::fprintf(stderr, "Verzoegerung: Port %u: %s\n", unsigned(listen),
                     qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* client = server.nextPendingConnection())
            Join(client, host, to, delay, clock);
    });
    std::printf("Verzoegerung: Port %u -> %s:%u, %d ms je Richtung\n", unsigned(server.serverPort()),
                qPrintable(host), unsigned(to), delay);
    std::fflush(stdout);
    return app.exec();
}
