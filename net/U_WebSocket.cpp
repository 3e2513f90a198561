/*
 * Turns the bytes of one browser connection into text lines, and lines back into WebSocket frames.
 * Read collects HTTP heads and has Answer reply to each with a file, an error or the upgrade; from
 * the upgrade on, bytes go through ReadFrames to wslay, whose callbacks hand each message to
 * Message. Output goes straight to the caller's Out, or waits in FQueue behind a large body until
 * More fetches it. FState runs from Http through Socket to Closing, or from Http directly to
 * Closing, and FFailure keeps a reason for the log where there is one. Text is Latin-1 in lines
 * and UTF-8 on the wire.
 */
#include "U_WebSocket.h"

#include "U_Sprache.h"
#include "U_WebSite.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <wslay/wslay.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view HeadEnd = "\r\n\r\n";
// RFC 6455's fixed suffix of the handshake key.
constexpr std::string_view KeySuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool SameText(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               // tolower is undefined for negative values, which a plain char above 0x7F can be;
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(X)) ==
                      std::tolower(static_cast<unsigned char>(Y));
           });
}

std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
        Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    return Text;
}

// True when the comma-separated header value lists Token.
bool ListsToken(std::string_view Value, std::string_view Token) {
    while (!Value.empty()) {
        // Without a comma find gives npos, and substr then takes the whole rest. "keep-alive,
        // Upgrade" lists "upgrade": entries are trimmed and compared in any case.
        const auto comma = Value.find(',');
        if (SameText(Trim(Value.substr(0, comma)), Token))
            return true;
        if (comma == std::string_view::npos)
            break;
        Value.remove_prefix(comma + 1);
    }
    return false;
}

// The headers a request is judged by.
struct THead {
    // These are views into the head given to ParseHead, which must outlive them.
    std::string_view Method, Target, Version;
    std::string_view Upgrade, Connection, Key, SocketVersion, Forwarded;
    // Such a request is refused, because nothing here reads a body: its bytes would be taken for
    // the next request's head.
    bool HasBody = false;
    bool Bad = false;
};

THead ParseHead(std::string_view Head) {
    THead h;
    auto eol = Head.find("\r\n");
    const std::string_view first = Head.substr(0, eol);
    const auto s1 = first.find(' ');
    // A missing first space passes its npos on, so the next test covers both. The request line
    // must have exactly two spaces.
    const auto s2 = s1 == std::string_view::npos ? s1 : first.find(' ', s1 + 1);
    if (s2 == std::string_view::npos || first.find(' ', s2 + 1) != std::string_view::npos) {
        h.Bad = true;
        return h;
    }
    h.Method = first.substr(0, s1);
    h.Target = first.substr(s1 + 1, s2 - s1 - 1);
    h.Version = first.substr(s2 + 1);
    if ((h.Version != "HTTP/1.1" && h.Version != "HTTP/1.0") || h.Target.empty() || h.Target.front() != '/') {
        h.Bad = true;
        return h;
    }
    // Head comes without its closing blank line, so the last line has no line end and npos means
    // "take all that is left".
    Head.remove_prefix(eol == std::string_view::npos ? Head.size() : eol + 2);
    while (!Head.empty()) {
        eol = Head.find("\r\n");
        const std::string_view line = Head.substr(0, eol);
        Head.remove_prefix(eol == std::string_view::npos ? Head.size() : eol + 2);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            h.Bad = true;
            return h;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        // Names match in any case, and a repeated header overwrites the earlier value.
        if (SameText(name, "Upgrade"))
            h.Upgrade = value;
        else if (SameText(name, "Connection"))
            h.Connection = value;
        else if (SameText(name, "Sec-WebSocket-Key"))
            h.Key = value;
        else if (SameText(name, "Sec-WebSocket-Version"))
            h.SocketVersion = value;
        else if (SameText(name, "X-Forwarded-For"))
            h.Forwarded = value; // the last header, as the nearest proxy wrote it
        else if (SameText(name, "Transfer-Encoding") || (SameText(name, "Content-Length") && value != "0"))
            h.HasBody = true;
    }
    return h;
}

// The address the nearest proxy saw: the last entry it appended.
std::string LastForwarded(std::string_view Value) {
    const auto comma = Value.rfind(',');
    return CanonicalAddress(Trim(comma == std::string_view::npos ? Value : Value.substr(comma + 1)));
}

// Strict UTF-8 to Latin-1; false for a malformed sequence.
bool Utf8ToLatin1(std::string_view In, std::string& Out) {
    // Well-formed characters above U+00FF become '?' instead of failing. In must not be a view of
    // Out, which is cleared first. "ä" is C3 A4: 3 from the first byte, shifted by six, plus 0x24
    // makes 0xE4.
    Out.clear();
    for (std::size_t i = 0; i < In.size();) {
        const auto b = static_cast<unsigned char>(In[i]);
        if (b < 0x80) {
            Out.push_back(char(b));
            ++i;
            continue;
        }
        int more;
        std::uint32_t cp;
        // C0 and C1 could only begin overlong forms and F5 upwards only values past U+10FFFF; like
        // a stray continuation byte they end in the last branch.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07u;
        } else {
            return false;
        }
        // The lead byte itself counts among the remaining bytes, so equality is already too short:
        // a C3 at the very end leaves 1 where 2 are needed.
        if (In.size() - i <= std::size_t(more))
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(In[i + std::size_t(k)]);
            if ((c & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms, surrogates and beyond U+10FFFF are malformed.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        Out.push_back(cp <= 0xFF ? char(cp) : '?');
        i += std::size_t(more) + 1;
    }
    return true;
}

// The reverse way cannot fail: a byte from 0x80 up becomes two, so 0xE4 gives C3 A4. In must not
// be a view of Out here either.
void Latin1ToUtf8(std::string_view In, std::string& Out) {
    Out.clear();
    for (const char c : In) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            Out.push_back(c);
        } else {
            Out.push_back(char(0xC0 | (b >> 6)));
            Out.push_back(char(0x80 | (b & 0x3F)));
        }
    }
}

} // namespace

// The functions wslay calls back. User is the TWebSocket given in Upgrade; FIn, FOut and FLines
// are lent to it only for the length of one wslay call.
struct TWslayCallbacks {
    static ssize_t Recv(wslay_event_context_ptr Ctx, std::uint8_t* Buf, std::size_t Len, int, void* User) {
        auto& self = *static_cast<TWebSocket*>(User);
        // WOULDBLOCK means "no more for now": wslay keeps a half-received frame and goes on with
        // it at the next ReadFrames.
        if (self.FIn.empty()) {
            wslay_event_set_error(Ctx, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
        const std::size_t n = std::min(Len, self.FIn.size());
        std::copy_n(self.FIn.data(), n, Buf);
        self.FIn.remove_prefix(n);
        return ssize_t(n);
    }
    static ssize_t Send(wslay_event_context_ptr Ctx, const std::uint8_t* Data, std::size_t Len, int,
                        void* User) {
        auto& self = *static_cast<TWebSocket*>(User);
        // FOut is set only inside Pump; at other times the frames stay in wslay's queue.
        if (!self.FOut) {
            wslay_event_set_error(Ctx, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
        self.FOut->append(reinterpret_cast<const char*>(Data), Len);
        return ssize_t(Len);
    }
    static void Message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* Arg, void* User) {
        static_cast<TWebSocket*>(User)->Message(
            Arg->opcode, std::string_view(reinterpret_cast<const char*>(Arg->msg), Arg->msg_length));
    }
};

TWebSocket::TWebSocket(const TWebSite& Site, std::size_t MaxMessage, bool FromProxy)
    : FSite(Site), FMaxMessage(MaxMessage), FFromProxy(FromProxy) {}

TWebSocket::~TWebSocket() {
    if (FCtx)
        wslay_event_context_free(FCtx);
}

// Reports an upgrade once: the flag is cleared by being read.
bool TWebSocket::TakeUpgrade() {
    return std::exchange(FUpgraded, false);
}

void TWebSocket::Read(std::string_view Bytes, std::string& Lines, std::string& Out) {
    // Each pass takes one head, so several requests arriving together are answered in order.
    while (FState == TState::Http && !Bytes.empty()) {
        // Only the part that can still hold the end is searched again.
        const std::size_t before = FHead.size();
        // Up to three bytes of the four-byte end mark may have come earlier: with 100 bytes held,
        // the search starts at 97.
        const std::size_t from = before < HeadEnd.size() ? 0 : before - (HeadEnd.size() - 1);
        // FHead is held to MaxRequest plus the end mark. The subtraction cannot wrap, because a
        // head that fills this without an end closes the connection below.
        FHead.append(Bytes.substr(0, MaxRequest + HeadEnd.size() - before));
        // end counts from the start of FHead, not of Bytes. With before at 100 and end at 98 the
        // mark ends at 102, so two of the new bytes belong to this head.
        const std::size_t end = FHead.find(HeadEnd, from);
        if (end == std::string::npos) {
            if (FHead.size() >= MaxRequest + HeadEnd.size()) {
                Respond(Out, "431 Request Header Fields Too Large", "", true);
                FFailure =
                    Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "HTTP-Anfrage länger als %1 Bytes"),
                                          {std::to_string(MaxRequest)});
            }
            return;
        }
        // What followed the head is the next request's, or the first frames.
        Bytes.remove_prefix(end + HeadEnd.size() - before);
        // A copy of its own, because Answer works with views into the head while FHead is emptied
        // for the next one.
        const std::string head = FHead.substr(0, end);
        FHead.clear();
        // False also stands for a successful upgrade; the state is Socket then, and what is left
        // of Bytes goes on as frames below.
        if (!Answer(head, Out))
            break;
    }
    if (FState == TState::Socket && !Bytes.empty())
        ReadFrames(Bytes, Lines, Out);
}

// True when another HTTP request may follow on this connection; false once it is closing or has
// become a WebSocket.
bool TWebSocket::Answer(std::string_view Head, std::string& Out) {
    const THead h = ParseHead(Head);
    if (h.Bad || h.HasBody) {
        Respond(Out, "400 Bad Request", "", true);
        FFailure = h.Bad ? Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "HTTP-Anfrage nicht lesbar"))
                         : Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "HTTP-Anfrage mit Inhalt"));
        return false;
    }
    if (h.Method != "GET" && h.Method != "HEAD") {
        Respond(Out, "405 Method Not Allowed", "", true);
        return false;
    }
    // HTTP/1.0 is closed after the reply even if the client asks to keep the connection.
    const bool close = h.Version == "HTTP/1.0" || ListsToken(h.Connection, "close");
    std::string_view path = h.Target.substr(0, h.Target.find('?'));
    if (path == TWebSite::SocketPath) {
        if (!SameText(h.Upgrade, "websocket") || !ListsToken(h.Connection, "upgrade") || h.Key.empty() ||
            h.Method != "GET") {
            Respond(Out, "400 Bad Request", "", true);
            FFailure =
                Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "WebSocket-Anfrage ohne Upgrade"));
            return false;
        }
        // Written out rather than through Respond, which has no place for the header naming the
        // version spoken here.
        if (h.SocketVersion != "13") {
            Emit(Out, "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\nContent-Length: "
                      "0\r\nConnection: close\r\n\r\n");
            FState = TState::Closing;
            return false;
        }
        // The header counts only from a proxy and only for the upgrade. If a proxy sends none,
        // FForwarded stays empty and the upgrade goes on; one that does not read is refused.
        if (FFromProxy && !h.Forwarded.empty()) {
            FForwarded = LastForwarded(h.Forwarded);
            if (FForwarded.empty()) {
                Respond(Out, "400 Bad Request", "", true);
                FFailure = Protokoll::Translated(
                    "Log", QT_TRANSLATE_NOOP("Log", "X-Forwarded-For des Proxys nicht lesbar"));
                return false;
            }
        }
        return Upgrade(h.Key, Out);
    }
    const TWebSite::TFile* file = FSite.Find(path);
    if (!file) {
        Respond(Out, "404 Not Found", "", close);
        return !close;
    }
    // The page is small and changes with each build: always asked again.
    Emit(Out, "HTTP/1.1 200 OK\r\nContent-Type: " + file->Type +
                  "\r\nContent-Length: " + std::to_string(file->Body.size()) +
                  "\r\nCache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\n" +
                  (close ? "Connection: close\r\n\r\n" : "\r\n"));
    // HEAD gets the same headers, the length included, but no body.
    if (h.Method == "GET")
        EmitBody(Out, file->Body);
    // The body may still be waiting in FQueue at this point; More hands it out in this state too.
    if (close)
        FState = TState::Closing;
    return !close;
}

void TWebSocket::Respond(std::string& Out, std::string_view Status, std::string_view Body, bool Close) {
    Emit(Out,
         "HTTP/1.1 " + std::string(Status) +
             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(Body.size()) +
             (Close ? "\r\nConnection: close\r\n\r\n" : "\r\n\r\n") + std::string(Body));
    if (Close)
        FState = TState::Closing;
}

// Returns false either way, as no further HTTP request follows; FUpgraded and the state tell
// success from failure.
bool TWebSocket::Upgrade(std::string_view Key, std::string& Out) {
    // The order is that of wslay's struct. The third entry makes masks, which only a client needs,
    // and the frame callbacks stay null because Message takes whole messages.
    static const wslay_event_callbacks callbacks = {
        TWslayCallbacks::Recv,   TWslayCallbacks::Send, nullptr, nullptr, nullptr, nullptr,
        TWslayCallbacks::Message};
    // wslay keeps this pointer for its callbacks, so the object must stay where it is as long as
    // FCtx lives.
    if (wslay_event_context_server_init(&FCtx, &callbacks, this) != 0) {
        // Null tells the destructor and Pump that there is no context.
        FCtx = nullptr;
        Respond(Out, "503 Service Unavailable", "", true);
        FFailure = Protokoll::Translated(
            "Log", QT_TRANSLATE_NOOP("Log", "kein Speicher für die WebSocket-Verbindung"));
        return false;
    }
    // wslay itself closes on a longer message; ReadFrames turns its code into the log's reason.
    wslay_event_config_set_max_recv_msg_length(FCtx, FMaxMessage);
    // The handshake's proof is the Base64 of the SHA-1 over the key's text and the suffix; the key
    // is not decoded first.
    QByteArray key(Key.data(), qsizetype(Key.size()));
    key.append(KeySuffix.data(), qsizetype(KeySuffix.size()));
    const QByteArray accept = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toBase64();
    Emit(Out, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Accept: " +
                  accept.toStdString() + "\r\n\r\n");
    FState = TState::Socket;
    FUpgraded = true;
    return false;
}

void TWebSocket::ReadFrames(std::string_view Bytes, std::string& Lines, std::string& Out) {
    // Only views and pointers to the caller's strings are set, so they are taken back right after
    // the call. wslay reads until Recv has nothing left.
    FIn = Bytes;
    FLines = &Lines;
    const int r = wslay_event_recv(FCtx);
    FLines = nullptr;
    FIn = {};
    // If Message has already called Fail, the state is Closing and its more exact reason stays.
    if (r != 0 && FState != TState::Closing) {
        FState = TState::Closing;
        FFailure = Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "WebSocket-Protokollfehler"));
    }
    Pump(Out);
    // wslay closes by itself for what it checks (UTF-8, a message's length,
    // the framing): its code says why.
    if (FState == TState::Closing && FFailure.empty() && wslay_event_get_close_sent(FCtx)) {
        // An ordinary close leaves FFailure empty, so it is not reported as an error.
        switch (wslay_event_get_status_code_sent(FCtx)) {
        case WSLAY_CODE_NORMAL_CLOSURE:
        case WSLAY_CODE_GOING_AWAY:
        case WSLAY_CODE_NO_STATUS_RCVD:
            break;
        case WSLAY_CODE_INVALID_FRAME_PAYLOAD_DATA:
            FFailure =
                Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "WebSocket: Nachricht ist kein UTF-8"));
            break;
        case WSLAY_CODE_MESSAGE_TOO_BIG:
            FFailure = Protokoll::Translated(
                "Log", QT_TRANSLATE_NOOP("Log", "WebSocket: Nachricht länger als %1 Bytes"),
                {std::to_string(FMaxMessage)});
            break;
        default:
            FFailure = Protokoll::Translated("Log", QT_TRANSLATE_NOOP("Log", "WebSocket-Protokollfehler"));
            break;
        }
    }
}

// Writes what wslay has queued (pongs, the close) and notes the end.
void TWebSocket::Pump(std::string& Out) {
    if (!FCtx)
        return;
    // Frames go behind a body still pending, never past it.
    FScratch.clear();
    FOut = FQueue.empty() ? &Out : &FScratch;
    wslay_event_send(FCtx);
    FOut = nullptr;
    // FScratch gets bytes only while FQueue holds something, so Emit appends them to the queue
    // here.
    if (!FScratch.empty())
        Emit(Out, FScratch);
    // Both directions shut: a close went each way, or wslay gave up.
    if (!wslay_event_want_read(FCtx) && !wslay_event_want_write(FCtx))
        FState = TState::Closing;
    else if (wslay_event_get_close_received(FCtx) && !wslay_event_want_write(FCtx))
        FState = TState::Closing;
}

void TWebSocket::Message(int Opcode, std::string_view Payload) {
    // Messages that follow a failed one are ignored, and without FLines there is nowhere to put a
    // line.
    if (FState != TState::Socket || !FLines)
        return;
    if (Opcode == WSLAY_CONNECTION_CLOSE || Opcode == WSLAY_PING || Opcode == WSLAY_PONG)
        return; // wslay answers these itself
    if (Opcode != WSLAY_TEXT_FRAME) {
        Fail("WebSocket: Binärnachricht", WSLAY_CODE_UNSUPPORTED_DATA);
        return;
    }
    if (!Utf8ToLatin1(Payload, FText)) {
        Fail("WebSocket: Nachricht ist kein UTF-8", WSLAY_CODE_INVALID_FRAME_PAYLOAD_DATA);
        return;
    }
    // One message must stay one line; a line end inside would make the reader see several.
    if (FText.find_first_of("\r\n") != std::string::npos) {
        Fail("WebSocket: Nachricht mit Zeilenende", WSLAY_CODE_POLICY_VIOLATION);
        return;
    }
    // An empty message becomes an empty line.
    FLines->append(FText);
    FLines->push_back('\n');
}

// Called from Message, so FCtx exists and a wslay_event_recv is still running. Setting the reason
// and the state here keeps ReadFrames from replacing them.
void TWebSocket::Fail(std::string Why, std::uint16_t Code) {
    FFailure = std::move(Why);
    wslay_event_queue_close(FCtx, Code, nullptr, 0);
    // Nothing more is read; the close frame goes with the next Pump.
    wslay_event_shutdown_read(FCtx);
    FState = TState::Closing;
}

// As soon as anything is queued, later text has to queue as well; otherwise the reply to a second
// request would overtake the body of the first.
void TWebSocket::Emit(std::string& Out, std::string_view Text) {
    if (FQueue.empty())
        Out.append(Text);
    else
        FQueue.push_back(TPiece{std::string(Text), {}});
}

void TWebSocket::EmitBody(std::string& Out, std::string_view Body) {
    // Small files go at once; larger ones wait for room in the transport.
    constexpr std::size_t Inline = 16u << 10;
    // A body of exactly 16384 bytes still goes at once, one byte more is queued. With something
    // already queued even a small body has to wait.
    if (FQueue.empty() && Body.size() <= Inline)
        Out.append(Body);
    else if (!Body.empty())
        FQueue.push_back(TPiece{{}, Body});
}

// Moves at most Room bytes from the queue to Out. With fresh pieces of 100 and 50 bytes and a Room
// of 120, the first goes whole and is removed, the second gives 20 and keeps 30 for the next call.
void TWebSocket::More(std::string& Out, std::size_t Room) {
    while (Room > 0 && !FQueue.empty()) {
        TPiece& piece = FQueue.front();
        const std::string_view rest = piece.Rest().substr(0, Room);
        Out.append(rest);
        Room -= rest.size();
        piece.Sent += rest.size();
        // Only after rest has been appended, since popping the piece may end the storage it views.
        if (piece.Rest().empty())
            FQueue.pop_front();
    }
}

// Before the upgrade and once closing, the line is dropped silently.
void TWebSocket::Write(std::string_view Line, std::string& Out) {
    if (FState != TState::Socket)
        return;
    Latin1ToUtf8(Line, FText);
    // msg only points at FText; wslay copies the text when queueing it, so FText is free for the
    // next message.
    wslay_event_msg msg{WSLAY_TEXT_FRAME, reinterpret_cast<const std::uint8_t*>(FText.data()), FText.size()};
    if (wslay_event_queue_msg(FCtx, &msg) != 0) {
        FState = TState::Closing;
        FFailure = "WebSocket: Nachricht nicht angenommen";
        return;
    }
    // Sent right away, so the frame is in Out, or behind the pending body, when Write returns.
    Pump(Out);
}
