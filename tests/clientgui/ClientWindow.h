// The client window for tests: a scripted server for replies the real one
// never gives, and the window with its messages collected, over a socket or
// over the in-process twin.
#pragma once

#include "TestReplies.h"
#include "U_Gui_Client.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

// Answers each request line with Reply(line); an empty answer sends nothing.
class TScriptedServer {
public:
    TScriptedServer();
    ~TScriptedServer();
    std::uint16_t Port() const { return FServer.serverPort(); }
    int Count(const std::string& Line) const;
    void CloseClient();
    // Sends a line unasked, e.g. a reply that comes late.
    void Send(const std::string& Line);
    bool ClientGone() const { return FGone; }

    std::function<std::string(const std::string& Line)> Reply;
    std::vector<std::string> Lines;

private:
    QTcpServer FServer;
    QTcpSocket* FClient = nullptr;
    std::string FBuffer;
    bool FGone = false;
};

// The offscreen screen is 800x600: the game window gets a desktop's room,
// where the default course opens at 1:1.
inline constexpr QSize GameRoom{1600, 1000};

// The window with its messages collected.
struct TWindow {
    explicit TWindow(std::uint16_t Port, const std::string& CourseDir, int TimeoutMs = 5000);
    // Anmelden, then Join with Nickname.
    void Join(const std::string& Nickname);
    // The game is drawn and the own ball may be shot.
    bool WaitReadyToShoot();
    int State() const { return Form.Client() ? int(Form.Client()->GetState()) : -1; }

    QTemporaryDir Config; // the window's own settings, fresh for each window
    TForm1 Form;
    std::vector<QString> Messages;
};

// The window over the in-process twin with a clock the test moves; the test
// answers for the server (AnnaReply unless told otherwise) and drives the
// ticks and frames itself, so nothing runs on real time.
struct TTwinWindow {
    // Passwords: where ticked passwords are kept (empty: the user's settings).
    explicit TTwinWindow(const std::string& CourseDir,
                         std::shared_ptr<TSitzung::TPasswortSpeicher> Passwords = {});
    // Joined as "Anna", started, names, colours, may-shoot and positions read, one frame drawn.
    void ToGame();
    // Answers every line sent and not answered, in one chunk.
    void Answer();
    // The lines sent since the last call.
    std::vector<std::string> Take();

    std::int64_t Now = 1000;
    TPuttpartie* Client = nullptr;
    std::string Wire;  // sent, not yet answered
    std::string Fresh; // sent, not yet taken
    std::function<std::string(const std::string&)> Reply = AnnaReply;
    QTemporaryDir Config; // the window's own settings, fresh for each window
    TForm1 Form;
    std::vector<QString> Messages;

private:
    TForm1::TOptions Options(const std::string& CourseDir,
                             std::shared_ptr<TSitzung::TPasswortSpeicher> Passwords);
};
