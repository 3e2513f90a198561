// The session over the in-process twin, with a clock the test moves and a
// server the test answers for: no window, no socket.
#pragma once

#include "RecordedGame.h"
#include "TestReplies.h"
#include "U_Sitzung.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Kept passwords in memory, per server.
struct TMemoryPasswords : TSitzung::TPasswortSpeicher {
    std::map<std::string, std::string> Kept;
    std::optional<std::string> Load(const std::string& Server) override {
        const auto it = Kept.find(Server);
        return it == Kept.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Save(const std::string& Server, const std::string& Secret) override { Kept[Server] = Secret; }
    void Forget(const std::string& Server) override { Kept.erase(Server); }
};

struct TTwinSession {
    QTemporaryDir Dir;
    std::int64_t Now = 1000;
    TPuttpartie* Client = nullptr; // the twin the session made last
    std::string Wire;              // sent, not yet answered
    std::string Fresh;             // sent, not yet taken
    std::vector<std::string> Sent; // every line sent
    std::vector<std::string> Messages;
    std::vector<TSitzung::TPhase> Phases;
    int Positions = 0;
    int Made = 0;                    // clients the session made
    std::vector<std::string> Opened; // "host:port" of each client made
    std::vector<bool> Asked;         // OnPassword's Wrong, each time it asked
    std::function<std::string(const std::string&)> Reply = AnnaReply;
    std::shared_ptr<TMemoryPasswords> Passwords;
    TSitzung Session;

    static TSitzung::TOptions Options(const QTemporaryDir& Dir, std::shared_ptr<TMemoryPasswords> Passwords,
                                      bool Lobby, std::shared_ptr<TSitzung::TTokenSpeicher> Tokens,
                                      bool RollBalls) {
        TSitzung::TOptions options;
        options.Lobby = Lobby;
        options.CourseFallbackDir = Dir.path().toStdString();
        options.Passwords = std::move(Passwords);
        options.Tokens = std::move(Tokens);
        // Most scripted servers speak positions; the rolling session has its test with the real one.
        options.RollBalls = RollBalls;
        return options;
    }

    // Lobby: the session greets at Connect and asks for the tables. Tokens:
    // where they outlive the session (empty: in memory only). RollBalls: PUSHSHOTS after SUBSCRIBE.
    explicit TTwinSession(std::shared_ptr<TMemoryPasswords> Kept = std::make_shared<TMemoryPasswords>(),
                          bool Lobby = false, std::shared_ptr<TSitzung::TTokenSpeicher> Tokens = {},
                          bool RollBalls = false)
        : Passwords(Kept), Session(
                               Options(Dir, Kept, Lobby, std::move(Tokens), RollBalls),
                               [this](const std::string& Host, std::uint16_t Port) {
                                   ++Made;
                                   Opened.push_back(Host + ":" + std::to_string(Port));
                                   Take(); // what the old connection sent stays unanswered
                                   Wire.clear();
                                   auto twin = std::make_unique<TPuttpartie>(TClient::TInProcess{},
                                                                             [this](std::string_view Bytes) {
                                                                                 Wire.append(Bytes);
                                                                                 Fresh.append(Bytes);
                                                                             });
                                   Client = twin.get();
                                   return twin;
                               },
                               [this] { return Now; }) {
        WriteCourse(Dir.filePath("test.bmp"), 200, 150);
        Session.OnMessage = [this](const std::string& Message) { Messages.push_back(Message); };
        Session.OnPhase = [this](TSitzung::TPhase Phase) { Phases.push_back(Phase); };
        Session.OnPositions = [this](std::int64_t) { ++Positions; };
        Session.OnPassword = [this](bool Wrong) { Asked.push_back(Wrong); };
    }

    // The lines sent since the last call (they stay to be answered).
    std::vector<std::string> Take() {
        std::vector<std::string> lines = SplitLines(Fresh);
        Sent.insert(Sent.end(), lines.begin(), lines.end());
        return lines;
    }
    // The replies to the oldest Count lines sent (all: -1), as one chunk of bytes.
    std::string Replies(int Count = -1) {
        Take();
        std::string bytes;
        while (Count != 0) {
            const auto line = TakeLine(Wire);
            if (!line)
                break;
            bytes += Reply(*line) + "\r\n";
            if (Count > 0)
                --Count;
        }
        return bytes;
    }
    void Answer(int Count = -1) {
        const std::string bytes = Replies(Count);
        if (Client && !bytes.empty())
            Client->Receive(bytes);
    }
    void Connect() {
        Session.Connect("127.0.0.1");
        Client->Establish();
    }
    void ToWaitingRoom() {
        Connect();
        Session.Join("Anna");
        Answer(); // HELLO
        Answer(); // JOIN
        Answer(); // GETTOKEN, and SUBSCRIBE: AnnaReply is an old server there
    }
    void ToGame() {
        ToWaitingRoom();
        Session.Start();
        Answer();
        Session.OnTick(); // names, colours, may-shoot, positions, strokes
        Answer();
        Take();
    }
};

// The fixture's course with a hole: a magenta disc of radius 6 around (150, 100).
inline void WriteHoleCourse(const QString& Path) {
    QImage image = ClientCourse(200, 150);
    for (int y = 94; y <= 106; ++y)
        for (int x = 144; x <= 156; ++x)
            if ((x - 150) * (x - 150) + (y - 100) * (y - 100) <= 36)
                image.setPixel(x, y, qRgb(255, 0, 255));
    image.save(Path, "BMP");
}

// Ticks and answers for Ms milliseconds of the session's clock.
inline void Play(TTwinSession& T, int Ms) {
    for (int ms = 0; ms < Ms; ms += TSitzung::TickMs) {
        T.Now += TSitzung::TickMs;
        T.Session.OnTick();
        T.Answer();
    }
}
