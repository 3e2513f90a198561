#include "U_Client.h"

#include "U_Lebenszeichen.h"
#include "U_Protokoll.h"
#include "U_Uebersetzung.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <initializer_list>

// lupdate finds the user's texts by this name.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(Context, Text) Text
#endif

namespace {

constexpr qint64 ReadChunk = 16 * 1024;
// What one read event handles at most: a server that never stops sending must
// not keep the event loop from its timers (the game's tick, a download's
// retries and progress, painting). The rest is read a moment later.
constexpr qint64 ReadPerEvent = 4 * ReadChunk;
constexpr auto ReadTimePerEvent = std::chrono::milliseconds(4);

// One translator for all clients of the process, built at first use, so it can be set before a
// client exists. There is no lock around it.
Protokoll::TTranslate& Translator() {
    static Protokoll::TTranslate translate;
    return translate;
}

// German (a marked text) in the user's language, %1… filled in.
std::string Text(const char* German, std::initializer_list<std::string> Args = {}) {
    return Protokoll::Translated(Translator(), German, Args);
}

// What went wrong, from the socket's error kind: Qt's own text would be in
// Qt's language, not the window's.
std::string Cause(QAbstractSocket::SocketError Error) {
    switch (Error) {
    case QAbstractSocket::RemoteHostClosedError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Der Server hat die Verbindung beendet."));
    case QAbstractSocket::ConnectionRefusedError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Der Server hat die Verbindung abgewiesen."));
    case QAbstractSocket::HostNotFoundError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Der Server wurde nicht gefunden."));
    case QAbstractSocket::SocketTimeoutError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Zeitüberschreitung."));
    case QAbstractSocket::NetworkError:
        return Text(QT_TRANSLATE_NOOP(
            "Netz",
            "Netzwerkfehler: Der Server ist von hier nicht erreichbar, oder die Verbindung wurde getrennt."));
    case QAbstractSocket::SocketAccessError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Das System erlaubt diese Verbindung nicht."));
    case QAbstractSocket::SocketResourceError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Dem System fehlen die Mittel für eine weitere Verbindung."));
    case QAbstractSocket::AddressInUseError:
    case QAbstractSocket::SocketAddressNotAvailableError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Die Adresse ist auf diesem Rechner nicht verfügbar."));
    case QAbstractSocket::UnsupportedSocketOperationError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Diese Art Adresse unterstützt das System nicht."));
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
        return Text(QT_TRANSLATE_NOOP("Netz", "Der Proxy hat die Verbindung nicht vermittelt."));
    // Kinds without a text of their own still show their number, so the user's report tells them
    // apart.
    default:
        return Text(QT_TRANSLATE_NOOP("Netz", "Unbekannter Netzwerkfehler (Nummer %1)."),
                    {std::to_string(int(Error))});
    }
}

} // namespace

// Marks a running handler; see TGuard.
class TClient::THandlerScope {
public:
    // Shares ownership of the guard, so Alive stays readable after the client is gone. Depth
    // counts nested scopes; above 0 it tells the destructor that a handler is still on the stack.
    explicit THandlerScope(std::shared_ptr<TGuard> Guard) : FGuard(std::move(Guard)) { ++FGuard->Depth; }
    ~THandlerScope() { --FGuard->Depth; }
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;
    bool Alive() const { return FGuard->Alive; }

private:
    std::shared_ptr<TGuard> FGuard;
};

TClient::TClient(const std::string& Host, std::uint16_t Port)
    : FBuffer(MaxLine), FHost(Host), FPort(Port), FGuard(std::make_shared<TGuard>()) {
    if (Host.empty())
        throw TClientError(Text(QT_TRANSLATE_NOOP("Netz", "Keine Serveradresse angegeben.")));
    // Parent of the socket and context of its connections: deleting it deletes the socket and ends
    // the callbacks that capture this.
    FContext = std::make_unique<QObject>();
    FSocket = new QTcpSocket(FContext.get());
    QObject* context = FContext.get();
    QObject::connect(FSocket, &QTcpSocket::connected, context, [this] {
        THandlerScope scope(FGuard);
        // Set here because the options need a live descriptor. Without low delay a short line
        // could wait in the kernel for the acknowledgement of the one before.
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // While it only watches, nothing tells it that the server is gone but the probes.
        Lebenszeichen::Enable(int(FSocket->socketDescriptor()));
        SetLink(TLink::Connected, {});
    });
    QObject::connect(FSocket, &QTcpSocket::readyRead, context, [this] { ReadSocket(); });
    QObject::connect(FSocket, &QTcpSocket::disconnected, context, [this] { SocketClosed(); });
    QObject::connect(FSocket, &QTcpSocket::errorOccurred, context,
                     [this](QAbstractSocket::SocketError Error) { SocketError(int(Error)); });

    // An address literal may fail (or connect) right inside connectToHost;
    // the owner hears of it only once it is fully built.
    FSocket->connectToHost(QString::fromStdString(Host), Port);
    // Until here SetLink only records a change. A virtual call from this constructor would reach
    // TClient's own empty handlers, not the derived class's.
    FConstructing = false;
    if (FLink != TLink::Connecting) {
        QMetaObject::invokeMethod(
            context,
            [this, guard = FGuard] {
                // The context can outlive the client when the destructor left it to deleteLater,
                // so this queued call may still arrive; the copied guard tells, without touching
                // this.
                if (!guard->Alive)
                    return;
                THandlerScope scope(guard);
                ReportLink();
            },
            Qt::QueuedConnection);
    }
}

// Leaves FSocket null, which is how the other methods recognise the twin. No event can arrive
// during construction, so reporting is on at once.
TClient::TClient(TInProcess, TSink Sink)
    : FBuffer(MaxLine), FSink(std::move(Sink)), FHost("in-process"), FGuard(std::make_shared<TGuard>()) {
    FConstructing = false;
}

TClient::~TClient() {
    // Comes first, so that scopes further up the stack see the end as soon as they get control
    // back.
    FGuard->Alive = false;
    if (FSocket) {
        // abort can emit disconnected, which would run SocketClosed on an object being destroyed;
        // the signals are cut off before it.
        QObject::disconnect(FSocket, nullptr, FContext.get(), nullptr);
        FSocket->abort();
    }
    // Destroyed from inside one of the socket's own signals: the socket must
    // outlive the signal, so it goes on the next event-loop pass.
    if (FGuard->Depth > 0 && FContext)
        FContext.release()->deleteLater();
}

void TClient::Send(std::string_view Line) {
    if (FLink != TLink::Connected)
        return;
    FOut.append(Line);
    FOut.append(Protokoll::LineEnd);
    // While held, lines only gather: Hold, Send("A"), Send("B"), Release gives one write of both
    // lines with their line ends. Holds nest, and the outermost Release sends.
    if (FHeld == 0)
        Flush();
}

void TClient::Release() {
    // A Release without a Hold changes nothing; the count does not go below 0.
    if (FHeld > 0 && --FHeld == 0)
        Flush();
}

void TClient::Flush() {
    if (FOut.empty())
        return;
    if (FLink == TLink::Connected) {
        if (FSocket) {
            FSocket->write(FOut.data(), qint64(FOut.size()));
            // Hands the bytes to the kernel now instead of at the next event-loop pass.
            FSocket->flush();
        } else if (FSink) {
            FSink(FOut);
        }
    }
    // Emptied even when the link has ended: lines held across a loss are discarded, and no later
    // connection of this object could carry them.
    FOut.clear();
}

void TClient::Receive(std::string_view Bytes) {
    if (FSocket || FLink != TLink::Connected)
        return;
    THandlerScope scope(FGuard);
    Take(Bytes, scope);
}

void TClient::Establish() {
    if (!FSocket)
        SetLink(TLink::Connected, {});
}

void TClient::Drop(const std::string& Message) {
    if (FSocket)
        return;
    if (FLink == TLink::Connecting)
        SetLink(TLink::Failed, Message);
    else
        SetLink(TLink::Lost, Message);
}

void TClient::Disconnect(const std::string& Message) {
    if (FLink == TLink::Failed || FLink == TLink::Lost)
        return;
    if (FSocket) {
        // Cut off before abort, or the disconnected signal would report the loss first, with
        // SocketClosed's text instead of Message.
        QObject::disconnect(FSocket, nullptr, FContext.get(), nullptr);
        FSocket->abort();
    }
    // Lines received but not yet handed on are dropped. If this runs inside LineReceived, the loop
    // in Deliver ends after the current line.
    FInbox.clear();
    FOut.clear();
    SetLink(TLink::Lost, Message);
}

void TClient::ReadSocket(bool All) {
    THandlerScope scope(FGuard);
    qint64 read = 0;
    const auto until = std::chrono::steady_clock::now() + ReadTimePerEvent;
    while (FLink == TLink::Connected && FSocket->bytesAvailable() > 0) {
        if (!All && read > 0 && (read >= ReadPerEvent || std::chrono::steady_clock::now() >= until)) {
            QueueRead();
            return;
        }
        const QByteArray data = FSocket->read(ReadChunk);
        if (data.isEmpty())
            break;
        read += data.size();
        if (!Take(std::string_view(data.constData(), std::size_t(data.size())), scope))
            return;
    }
}

void TClient::QueueRead() {
    if (FReadQueued)
        return;
    FReadQueued = true;
    // A zero timer, not a posted event: it takes its turn among the other timers.
    QTimer::singleShot(0, FContext.get(), [this, guard = FGuard] {
        if (!guard->Alive)
            return;
        FReadQueued = false;
        ReadSocket();
    });
}

bool TClient::Take(std::string_view Data, const THandlerScope& Scope) {
    // The callback only queues, so no handler runs, and none can destroy the buffer, while Feed is
    // still working in it.
    const bool ok = FBuffer.Feed(Data, [this](std::string_view Line) {
        FInbox.emplace_back(Line);
        return true;
    });
    // Comes before the check of ok: lines completed ahead of the overlong one still reach the
    // owner, then the connection is closed.
    Deliver();
    if (!Scope.Alive())
        return false;
    if (!ok) {
        Disconnect(Text(QT_TRANSLATE_NOOP("Netz", "Die Antwort des Servers ist zu lang (mehr als %1 MiB ohne "
                                                  "Zeilenende); die Verbindung wurde getrennt."),
                        {std::to_string(MaxLine >> 20)}));
        return false;
    }
    return FLink == TLink::Connected;
}

void TClient::Deliver() {
    // A handler that feeds the twin from inside LineReceived: the newer lines
    // queue up behind the ones being handed on, so the order holds.
    if (FDelivering)
        return;
    THandlerScope scope(FGuard);
    FDelivering = true;
    while (!FInbox.empty() && FLink == TLink::Connected) {
        // Taken out of the queue before the call, so the text stays valid when the handler
        // disconnects and clears FInbox or adds lines to it.
        const std::string line = std::move(FInbox.front());
        FInbox.pop_front();
        try {
            LineReceived(line);
        } catch (...) {
            // Nothing may escape into the event loop; the game reports its own errors.
        }
        // FDelivering is left as it is here, since it went with the object.
        if (!scope.Alive())
            return;
    }
    FDelivering = false;
}

void TClient::SocketError(int Error) {
    THandlerScope scope(FGuard);
    const auto kind = QAbstractSocket::SocketError(Error);
    // While connecting, an error is final and its text names the server; once connected, it
    // depends on the kind and on whether the socket still stands.
    if (FLink == TLink::Connecting) {
        std::string message;
        switch (kind) {
        case QAbstractSocket::HostNotFoundError:
            message = Text(QT_TRANSLATE_NOOP("Netz", "Der Server „%1“ wurde nicht gefunden."), {FHost});
            break;
        case QAbstractSocket::ConnectionRefusedError:
            message =
                Text(QT_TRANSLATE_NOOP("Netz", "Der Server „%1“ nimmt auf Port %2 keine Verbindung an."),
                     {FHost, std::to_string(FPort)});
            break;
        case QAbstractSocket::SocketTimeoutError:
            message = Text(QT_TRANSLATE_NOOP("Netz", "Zeitüberschreitung beim Verbinden mit „%1“."), {FHost});
            break;
        default:
            message =
                Text(QT_TRANSLATE_NOOP("Netz", "Keine Verbindung zu „%1“ möglich: %2"), {FHost, Cause(kind)});
            break;
        }
        SetLink(TLink::Failed, message);
    } else if (FLink == TLink::Connected) {
        if (Error == QAbstractSocket::RemoteHostClosedError) {
            // Takes the path of a normal close, so bytes that are still unread are delivered. The
            // disconnected signal that follows finds the link ended and does nothing.
            SocketClosed();
            return;
        }
        if (FSocket->state() == QAbstractSocket::ConnectedState) {
            // A failed read comes before the close that follows it, and the
            // close names it: a time-out when keepalive found the server gone.
            if (kind == QAbstractSocket::SocketTimeoutError || kind == QAbstractSocket::NetworkError)
                FBrokenBy = Error;
            return; // a passing error; the connection still stands
        }
        // The session puts "Die Verbindung zum Server ist abgebrochen: " before it.
        SetLink(TLink::Lost, Cause(kind));
    }
}

void TClient::SocketClosed() {
    THandlerScope scope(FGuard);
    if (FLink != TLink::Connected)
        return;
    // Lines that came with the close are handed on first.
    if (FSocket->bytesAvailable() > 0) {
        ReadSocket(true);
        if (!scope.Alive() || FLink != TLink::Connected)
            return;
    }
    SetLink(TLink::Lost, FBrokenBy
                             ? Cause(QAbstractSocket::SocketError(*FBrokenBy))
                             : Text(QT_TRANSLATE_NOOP("Netz", "Der Server hat die Verbindung beendet.")));
}

// Applies to texts built from now on; a link message already stored keeps its language.
void TClient::SetTranslate(TTranslate Translate) {
    Translator() = std::move(Translate);
}

void TClient::SetLink(TLink Link, const std::string& Message) {
    // Failed and Lost are final, so the first reason for the end is kept and later ones are
    // ignored.
    if (FLink == TLink::Failed || FLink == TLink::Lost || FLink == Link)
        return;
    FLink = Link;
    FLinkMessage = Message;
    // Remembered apart from FLink, which may already be Lost when the queued first report runs;
    // ReportLink can then still announce both events in order.
    if (Link == TLink::Connected)
        FWasConnected = true;
    if (!FConstructing)
        ReportLink();
}

void TClient::ReportLink() {
    THandlerScope scope(FGuard);
    try {
        if (FWasConnected && !FReportedConnected) {
            // Set before the call. If the handler disconnects, the nested ReportLink skips this
            // part and reports the loss itself; the outer one then finds FReportedEnd set and
            // stops.
            FReportedConnected = true;
            ConnectionEstablished();
            if (!scope.Alive())
                return;
        }
        if (FReportedEnd)
            return;
        if (FLink == TLink::Failed) {
            FReportedEnd = true;
            ConnectionFailed(FLinkMessage);
        } else if (FLink == TLink::Lost) {
            FReportedEnd = true;
            ConnectionLost(FLinkMessage);
        }
    } catch (...) {
        // Nothing may escape into the event loop.
    }
}
