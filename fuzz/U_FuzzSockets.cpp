// Fuzzes the server's socket path: accept, read, write, the limits and the
// time-outs, over real loopback connections to one listening server.
//
// The input is a script of operations on up to 6 client sockets (connect,
// with a small receive buffer or not; send bytes or canned lines; read what
// arrived; half-close; reset; close; let the server run; advance its clock
// and sweep). Clients 4 and 5 are browsers on the web port: their canned
// lines go as WebSocket frames, and they send canned HTTP heads. The limits are small so that the cap, the
// round, the reply cap and budget are all reached. After every operation:
// - every occupied slot belongs to a live connection;
// - unsent replies exist only while connections do;
// - chunks wait in the download queue only for live connections.
// At the end every client closes and the server must come back to no
// connection, no slot and no unsent byte.
#include "U_FuzzSupport.h"

#include "U_Puttzentrale.h"
#include "U_WebSite.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int ClientCount = 6;

const char* const CannedLines[] = {
    "HELLO 1.0\r\n",
    "JOIN alpha\r\n",
    "JOIN beta\r\n",
    "GETPLAYERS\r\n",
    "GETPOSITIONS\r\n",
    "GETCOLORS\r\n",
    "START\r\n",
    "SHOT 50 -30\r\n",
    "CANSHOOT\r\n",
    "ISFINISHED\r\n",
    "GETMAP\r\n",
    "GETSHOTS\r\n",
    "ISSTARTED\r\n",
    "JOIN\r\n",
    "\r\n",
    "GETPLA",
    "SUBSCRIBE\r\n",
    "SUBSCRIBE zoe\r\n",
    "PUSHSHOTS\r\n",
    "CHAT hallo\r\n",
    "GETCOURSE\r\n",
    "GETCHUNK $DIGEST 0\r\n",
    "GETCHUNK $DIGEST 1\r\n",
    "HOLES\r\nSENDHOLES $DIGEST\r\n",
    "TABLES\r\n",
    "NEWTABLE t1\r\n",
    "TABLE t1\r\n",
    "TABLE main\r\n",
    "COURSES\r\n",
    "BOARD\r\nBEST alpha\r\nSTATUS\r\n",
    "ADMIN aufsicht\r\n",
    "ADMIN falsch\r\n",
    "KICK alpha Ruhe\r\n",
    "MUTE alpha 1\r\nCHAT still\r\nUNMUTE alpha\r\n",
    "SAY hallo\r\n",
    "BAN 198.51.100.0/24 1 weg\r\nBANS\r\nUNBAN 198.51.100.0/24\r\n",
};
constexpr std::size_t CannedCount = sizeof CannedLines / sizeof CannedLines[0];

// The first clients that are browsers.
constexpr int FirstWebClient = 4;

const char* const CannedHeads[] = {
    "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
    "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
    "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
    "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nX-Forwarded-For: 203.0.113.5\r\n\r\n",
    "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
    "GET /index.html HTTP/1.0\r\n\r\n",
    "HEAD /nothing HTTP/1.1\r\n\r\n",
    "GET /big.wasm HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n",
    "POST /ws HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
    "GET /ws HTTP/1.1\r\nSec-WebSocket-Version: 12\r\n\r\n",
};
constexpr std::size_t CannedHeadCount = sizeof CannedHeads / sizeof CannedHeads[0];

// A browser's frame of Line without its line end: masked (with a zero key,
// so the payload reads as it is), text or, for Kind 1, a ping, for 2 a close.
std::string Frame(std::string_view Line, std::uint8_t Kind) {
    while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r'))
        Line.remove_suffix(1);
    std::string f;
    f.push_back(char(Kind == 1 ? 0x89 : Kind == 2 ? 0x88 : 0x81));
    if (Line.size() < 126) {
        f.push_back(char(0x80 | Line.size()));
    } else {
        f.push_back(char(0x80 | 126));
        f.push_back(char(Line.size() >> 8));
        f.push_back(char(Line.size() & 0xFF));
    }
    f.append(4, '\0');
    f.append(Line);
    return f;
}

class TNullLog : public TLog {
public:
    void Add(std::string_view Line) override { (void)Line; }
};

std::int64_t Clock = 0;

TPuttzentrale& Server() {
    static TNullLog log;
    static std::unique_ptr<TPuttzentrale> server = [] {
        TPuttzentrale::TOptions options;
        options.Port = 0;
        options.CoursePath = WriteSmallCourse("test.bmp");
        options.Limits.MaxConnections = 4;
        options.Limits.JoinTimeoutMs = 3000;
        options.Limits.LineTimeoutMs = 1000;
        options.Limits.IdleTimeoutMs = 2000;
        options.Limits.StallTimeoutMs = 1000;
        options.Limits.MaxUnsent = 4096;
        options.Limits.UnsentBudget = 8192;
        options.Limits.LinesPerRound = 3;
        // Canned lines log in as admin; bans stay off loopback, or every later input would be refused.
        options.Access.AdminPasswordFile = FuzzTempDir() + "/aufsicht";
        if (std::FILE* f = std::fopen(options.Access.AdminPasswordFile.c_str(), "wb")) {
            std::fputs("aufsicht\n", f);
            std::fclose(f);
        }
        options.Access.WallClock = [] { return Clock; };
        auto s = std::make_unique<TPuttzentrale>(&log, options);
        s->Transport().SetClock([] { return Clock; });
        auto site = std::make_shared<TWebSite>();
        site->Add("/index.html", "<!doctype html>");
        // Over the reply cap: its body is fed to the socket as it drains.
        site->Add("/big.wasm", std::string(3 * options.Limits.MaxUnsent, 'w'));
        site->SetTrustedProxies({"::1"});
        s->Transport().ListenWeb(0, {}, std::move(site));
        return s;
    }();
    return *server;
}

// A canned line; "$DIGEST" is the course's, so that chunks wait in the
// download queue.
std::string Canned(std::uint8_t Pick) {
    std::string line = CannedLines[Pick % CannedCount];
    if (const std::size_t at = line.find("$DIGEST"); at != std::string::npos)
        line.replace(at, 7, Server().CurrentHole().Digest);
    return line;
}

// Lets the server take what the kernel has for it.
void Pump(int Rounds) {
    for (int i = 0; i < Rounds; ++i)
        Server().Transport().Loop().RunOnce(0);
}

class TScript {
public:
    ~TScript() {
        for (int& fd : FFds)
            if (fd >= 0)
                ::close(fd);
    }
    void Run(TFuzzReader& In);

private:
    void Connect(int K, bool SmallBuffer);
    void Send(int K, std::string_view Bytes);
    void Read(int K);
    void Close(int K, bool Reset);
    void Check();

    std::array<int, ClientCount> FFds{-1, -1, -1, -1, -1, -1};
    char FBuf[65536];
};

std::uint16_t Port(int K) {
    return K >= FirstWebClient ? Server().Transport().WebPort() : Server().Transport().ListeningPort();
}

void TScript::Connect(int K, bool SmallBuffer) {
    if (FFds[std::size_t(K)] >= 0)
        return; // a new connection costs the kernel most of an input's time
    // Odd clients come over IPv6 where the machine has it: the server's one
    // socket takes both families.
    sockaddr_storage storage{};
    socklen_t size = sizeof(sockaddr_in);
    int fd = -1;
    if (K % 2 == 1) {
        fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(Port(K));
        in6->sin6_addr = in6addr_loopback;
        size = sizeof *in6;
    }
    if (fd < 0) {
        // Non-blocking from the start: a full backlog must not hang the fuzzer.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        storage = {};
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(Port(K));
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        size = sizeof *in;
    }
    if (fd < 0)
        return;
    if (SmallBuffer) {
        const int buffer = 2048;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return;
    }
    FFds[std::size_t(K)] = fd;
    Pump(1); // the server accepts
}

void TScript::Send(int K, std::string_view Bytes) {
    const int fd = FFds[std::size_t(K)];
    if (fd >= 0 && !Bytes.empty()) [[maybe_unused]]
        const ssize_t n = ::send(fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TScript::Read(int K) {
    const int fd = FFds[std::size_t(K)];
    if (fd < 0)
        return;
    while (::recv(fd, FBuf, sizeof FBuf, MSG_DONTWAIT) > 0) {
    }
}

void TScript::Close(int K, bool Reset) {
    int& fd = FFds[std::size_t(K)];
    if (fd < 0)
        return;
    if (Reset) {
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(fd);
    fd = -1;
}

void TScript::Check() {
    TPuttzentrale& s = Server();
    int occupied = 0;
    for (const TSpieltisch* table : s.Tables())
        occupied += table->Seated();
    FUZZ_CHECK(std::size_t(occupied) <= s.Transport().ConnectionCount());
    FUZZ_CHECK(s.Transport().ConnectionCount() <= s.Transport().Limits().MaxConnections);
    FUZZ_CHECK(s.Transport().ConnectionCount() > 0 || s.Transport().UnsentTotal() == 0);
    // One held chunk request a connection, and one stream.
    FUZZ_CHECK(s.Downloads().Streams() <= s.Transport().ConnectionCount());
    FUZZ_CHECK(s.Downloads().Waiting() <= s.Transport().ConnectionCount() + s.Downloads().Streams());
}

void TScript::Run(TFuzzReader& In) {
    for (int steps = 0; !In.Empty() && steps < 64; ++steps) {
        const std::uint8_t op = In.Byte();
        const int k = (op >> 4) % ClientCount;
        switch (op & 0x0F) {
        case 0:
        case 1:
            Connect(k, op & 1);
            break;
        case 2:
        case 3:
            Send(k, In.Bytes(In.Byte()));
            Pump(1);
            break;
        case 4:
        case 5:
        case 6: {
            // Several canned lines at once: a pipelined burst.
            std::string burst;
            const int n = 1 + In.Byte() % 32;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t pick = In.Byte();
                burst += k >= FirstWebClient ? Frame(Canned(pick), pick >> 6) : Canned(pick);
            }
            Send(k, burst);
            Pump(1);
            break;
        }
        case 7:
            Read(k);
            break;
        case 8:
            if (FFds[std::size_t(k)] >= 0)
                ::shutdown(FFds[std::size_t(k)], SHUT_WR);
            break;
        case 9:
            Close(k, true);
            break;
        case 10:
            Close(k, false);
            break;
        case 11:
            Clock += 100 * In.Byte();
            Server().Transport().Sweep();
            break;
        case 12:
            Send(k, CannedHeads[In.Byte() % CannedHeadCount]);
            Pump(1);
            break;
        default:
            Pump(1 + (op >> 4) % 4);
            break;
        }
        Check();
    }
    // Resets leave no TIME_WAIT behind; orderly closes are ops of their own.
    for (int k = 0; k < ClientCount; ++k)
        Close(k, true);
    Pump(1);
    for (int i = 0; i < 200 && Server().Transport().ConnectionCount() > 0; ++i)
        Pump(1);
    FUZZ_CHECK(Server().Transport().ConnectionCount() == 0);
    FUZZ_CHECK(Server().Transport().UnsentTotal() == 0);
    FUZZ_CHECK(Server().Downloads().Waiting() == 0);
    for (const TSpieltisch* table : Server().Tables())
        FUZZ_CHECK(table->Seated() == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The server runs on its own loop (Pump); Qt is there for the course file.
    FuzzInitQt();
    Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzReader in(Data, Size);
    TScript script;
    script.Run(in);
    return 0;
}
