/*
 * Plays the browser's side of a WebSocket, with the upgrade request written by hand and the
 * framing done by libwslay on memory buffers. TWebFrames passes itself to the library as the user
 * pointer: the callbacks take input from FIn, append output to FOut and collect finished messages
 * in FMessages. TWebTestConnection carries bytes between these buffers and a QTcpSocket and queues
 * messages in FPending until NextLine takes them. Frames are meant to be sent only once Upgraded()
 * holds.
 */
#include "TestWebClient.h"

#include "TestWait.h"

#include <QHostAddress>

#include <wslay/wslay.h>

#include <algorithm>
#include <cstring>

namespace {

ssize_t Recv(wslay_event_context_ptr Ctx, std::uint8_t* Buf, std::size_t Len, int, void* User) {
    auto& self = *static_cast<TWebFrames*>(User);
    if (self.FIn.empty()) {
        // Would-block tells libwslay that the input is used up for now rather than broken. A frame
        // cut in the middle is kept in the context and continued by the next Read.
        wslay_event_set_error(Ctx, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }
    const std::size_t n = std::min(Len, self.FIn.size());
    std::memcpy(Buf, self.FIn.data(), n);
    self.FIn.remove_prefix(n);
    return ssize_t(n);
}

ssize_t Send(wslay_event_context_ptr, const std::uint8_t* Data, std::size_t Len, int, void* User) {
    static_cast<TWebFrames*>(User)->FOut.append(reinterpret_cast<const char*>(Data), Len);
    // Taking all bytes at once lets a single wslay_event_send empty the queue.
    return ssize_t(Len);
}

int Mask(wslay_event_context_ptr, std::uint8_t* Buf, std::size_t Len, void*) {
    // A fixed key makes the same message give the same bytes in each run: four bytes come out as
    // 0x5A, 0x7F, 0xA4, 0xC9.
    for (std::size_t i = 0; i < Len; ++i)
        Buf[i] = std::uint8_t(0x5A + i * 37);
    return 0;
}

void OnMessage(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* Arg, void* User) {
    // The opcode goes in front so that NextLine can tell text from the rest: the text "00 OK" is
    // stored as "1:00 OK".
    static_cast<TWebFrames*>(User)->FMessages.push_back(
        std::to_string(Arg->opcode) + ":" +
        std::string(reinterpret_cast<const char*>(Arg->msg), Arg->msg_length));
}

} // namespace

TWebFrames::TWebFrames() {
    static const wslay_event_callbacks callbacks = {Recv, Send, Mask, nullptr, nullptr, nullptr, OnMessage};
    wslay_event_context_client_init(&FCtx, &callbacks, this);
}

TWebFrames::~TWebFrames() {
    wslay_event_context_free(FCtx);
}

std::string TWebFrames::Message(std::string_view Payload, int Opcode) {
    FOut.clear();
    if (Opcode == WSLAY_CONNECTION_CLOSE) {
        // A close has its own call, which sends the normal closure status and leaves Payload
        // unused. The context then refuses further messages.
        wslay_event_queue_close(FCtx, WSLAY_CODE_NORMAL_CLOSURE, nullptr, 0);
    } else {
        wslay_event_msg msg{std::uint8_t(Opcode), reinterpret_cast<const std::uint8_t*>(Payload.data()),
                            Payload.size()};
        wslay_event_queue_msg(FCtx, &msg);
    }
    wslay_event_send(FCtx);
    return FOut;
}

std::vector<std::string> TWebFrames::Read(std::string_view Bytes) {
    // FIn is only a view, so the caller's bytes must live through this call. A ping among them
    // makes libwslay queue a pong, which leaves with the next Message.
    FIn = Bytes;
    FOut.clear();
    wslay_event_recv(FCtx);
    std::vector<std::string> done;
    // The swap empties FMessages, so no message is returned twice.
    done.swap(FMessages);
    return done;
}

std::string UpgradeRequest(const std::string& Extra) {
    return "GET /ws HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           Extra + "\r\n";
}

TWebTestConnection::TWebTestConnection(std::uint16_t Port, const std::string& Extra, const char* From)
    : FSocket(std::make_unique<QTcpSocket>()) {
    // Binding must come before connecting; port 0 leaves the local port to the system.
    if (From)
        FSocket->bind(QHostAddress(QString::fromLatin1(From)), 0);
    FSocket->connectToHost(QHostAddress::LocalHost, Port);
    if (!FSocket->waitForConnected(15000))
        return;
    const std::string request = UpgradeRequest(Extra);
    FSocket->write(request.data(), qint64(request.size()));
    std::string got;
    WaitUntil([&] {
        // The wait is short so that WaitUntil can run the event loop in between, which a server in
        // the same process needs to answer.
        FSocket->waitForReadyRead(20);
        got += FSocket->readAll().toStdString();
        return got.find("\r\n\r\n") != std::string::npos ||
               FSocket->state() != QAbstractSocket::ConnectedState;
    });
    const auto end = got.find("\r\n\r\n");
    FResponse = got.substr(0, end);
    FUpgraded = FResponse.rfind("HTTP/1.1 101 ", 0) == 0;
    // Bytes behind the blank line are already frames, sent close after the response; they would be
    // lost if not read here.
    if (FUpgraded && end + 4 < got.size())
        for (auto& m : FFrames.Read(std::string_view(got).substr(end + 4)))
            FPending.push_back(std::move(m));
}

void TWebTestConnection::SendRaw(const std::string& Bytes) {
    FSocket->write(Bytes.data(), qint64(Bytes.size()));
    FSocket->flush();
}

bool TWebTestConnection::NextLine(std::string& Line, int TimeoutMs) {
    WaitUntil(
        [&] {
            // One read can complete several messages, so those left from before are served without
            // touching the socket.
            if (!FPending.empty())
                return true;
            FSocket->waitForReadyRead(20);
            const std::string bytes = FSocket->readAll().toStdString();
            if (!bytes.empty())
                for (auto& m : FFrames.Read(bytes))
                    FPending.push_back(std::move(m));
            return !FPending.empty();
        },
        TimeoutMs);
    // A message of another kind is not taken off, so it stays at the front for later calls too.
    if (FPending.empty() || FPending.front().rfind("1:", 0) != 0)
        return false;
    Line = FPending.front().substr(2);
    FPending.erase(FPending.begin());
    return true;
}

std::string TWebTestConnection::Ask(const std::string& Line, int TimeoutMs) {
    Send(Line);
    std::string reply;
    return NextLine(reply, TimeoutMs) ? reply : "<timeout>";
}

bool TWebTestConnection::WaitClosed(int TimeoutMs) {
    return WaitUntil(
        [&] {
            FSocket->waitForReadyRead(20);
            // Data that arrives during the wait is thrown away, so NextLine cannot return it
            // afterwards.
            FSocket->readAll();
            return FSocket->state() == QAbstractSocket::UnconnectedState;
        },
        TimeoutMs);
}
