/*
 * Puts the client's real form under a test's control, with the other end of the connection either
 * scripted or simulated. Over a socket, incoming bytes are cut into lines, logged and answered as
 * they arrive, so tests wait for a state to be reached. In the twin window, sent bytes pile up
 * until the test answers them, and ticks and frames happen when the test calls for them. Both
 * windows divert the form's messages into a list before showing it.
 */
#include "ClientWindow.h"

#include "TestLines.h"
#include "TestWait.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Port 0 lets the system pick a free port, which Port() then reports. A later connection replaces
// FClient, while FGone stays true once any client has left.
TScriptedServer::TScriptedServer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
        FClient = FServer.nextPendingConnection();
        QObject::connect(FClient, &QTcpSocket::disconnected, &FServer, [this] { FGone = true; });
        QObject::connect(FClient, &QTcpSocket::readyRead, &FServer, [this] {
            const QByteArray data = FClient->readAll();
            // A read may end inside a line or bring several, so the bytes are gathered here before
            // splitting.
            FBuffer.append(data.constData(), std::size_t(data.size()));
            for (const std::string& line : SplitLines(FBuffer)) {
                Lines.push_back(line);
                const std::string reply = Reply ? Reply(line) : std::string();
                if (!reply.empty() && FClient)
                    FClient->write((reply + "\r\n").c_str());
            }
        });
    });
}

TScriptedServer::~TScriptedServer() {
    // The socket is a child of FServer and dies with it, after FBuffer is already destroyed.
    // Cutting its signals first keeps the lambdas from touching dead members.
    if (FClient)
        FClient->disconnect(&FServer);
}

int TScriptedServer::Count(const std::string& Line) const {
    return int(std::count(Lines.begin(), Lines.end(), Line));
}

void TScriptedServer::Send(const std::string& Line) {
    if (FClient)
        FClient->write((Line + "\r\n").c_str());
}

void TScriptedServer::CloseClient() {
    if (FClient)
        FClient->close();
}

TWindow::TWindow(std::uint16_t Port, const std::string& CourseDir, int TimeoutMs)
    : Form(TForm1::TOptions{
          Port, CourseDir, TimeoutMs, {}, {}, {}, GameRoom, Config.filePath("Puttpartie.conf"), {}}) {
    Form.ShowMessage = [this](const QString& Message) { Messages.push_back(Message); };
    Form.show();
}

void TWindow::Join(const std::string& Nickname) {
    Form.T_Nickname->setText(QString::fromStdString(Nickname));
    QTest::mouseClick(Form.B_Anmelden, Qt::LeftButton);
    QTest::mouseClick(Form.B_Join, Qt::LeftButton);
    // A refusal or a lost connection ends the wait as well as success, and a time-out is not
    // reported: callers check the phase themselves.
    WaitUntil([this] {
        const TSitzung::TPhase phase = Form.Session().GetPhase();
        return phase != TSitzung::TPhase::Connected && phase != TSitzung::TPhase::Joining;
    });
}

TTwinWindow::TTwinWindow(const std::string& CourseDir, std::shared_ptr<TSitzung::TPasswortSpeicher> Passwords)
    : Form(Options(CourseDir, std::move(Passwords))) {
    Form.ShowMessage = [this](const QString& Message) { Messages.push_back(Message); };
    // The window's own timers still run but tick and draw nothing: on a busy
    // machine they fired between the test's steps and asked what it never answered.
    QObject::disconnect(Form.Ti_Refresh, &QTimer::timeout, nullptr, nullptr);
    QObject::disconnect(Form.Ti_Frame, &QTimer::timeout, nullptr, nullptr);
    Form.show();
}

// Runs while Form is being initialised, so it may use only members declared before Form, such as
// Config.
TForm1::TOptions TTwinWindow::Options(const std::string& CourseDir,
                                      std::shared_ptr<TSitzung::TPasswortSpeicher> Passwords) {
    TForm1::TOptions options;
    options.CourseFallbackDir = CourseDir;
    options.Passwords = std::move(Passwords);
    options.ScreenRoom = GameRoom;
    options.SettingsFile = Config.filePath("Puttpartie.conf");
    options.Factory = [this](const std::string&, std::uint16_t) {
        auto twin = std::make_unique<TPuttpartie>(TClient::TInProcess{}, [this](std::string_view Bytes) {
            // Each byte goes into both buffers, so Take leaves the lines still to be answered, and
            // Answer leaves them still to be taken.
            Wire.append(Bytes);
            Fresh.append(Bytes);
        });
        Client = twin.get();
        return twin;
    };
    options.Clock = [this] { return Now; };
    return options;
}

std::vector<std::string> TTwinWindow::Take() {
    return SplitLines(Fresh);
}

// Wire is emptied before the client receives anything. What the client sends in reaction waits for
// the next call, so each round trip needs its own Answer.
void TTwinWindow::Answer() {
    std::string bytes;
    for (const std::string& line : SplitLines(Wire))
        bytes += Reply(line) + "\r\n";
    if (Client && !bytes.empty())
        Client->Receive(bytes);
}

void TTwinWindow::ToGame() {
    Form.T_Nickname->setText("Anna");
    QTest::mouseClick(Form.B_Anmelden, Qt::LeftButton);
    Client->Establish();
    QTest::mouseClick(Form.B_Join, Qt::LeftButton);
    // The first call answers HELLO, the second the JOIN that follows it.
    Answer();
    Answer();
    QTest::mouseClick(Form.B_Start, Qt::LeftButton);
    Answer();
    Form.Session().OnTick();
    Answer();
    Form.DrawFrame();
}

// The client is fetched anew at each poll because the session can drop it meanwhile.
bool TWindow::WaitReadyToShoot() {
    return WaitUntil([this] {
        const TPuttpartie* c = Form.Client();
        return c && Form.InGame() && c->GetCanShoot() && c->HasOwnPlayer() && !Form.BackBuffer().isNull();
    });
}
