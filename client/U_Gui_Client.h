// The client window: login, waiting room and game view.
//
// The window holds no game state of its own beyond the aim; it wires buttons,
// the refresh timer and the mouse to TPuttpartie and draws what it reports.
// Every request is followed by WaitForState, which runs the event loop until
// the reply is in. Waits never nest: a handler that would need a second wait
// while one runs is ignored (a click) or deferred (B_Start).
#pragma once

#include "U_Puttpartie.h"
#include "U_Spielansicht.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;
        std::string CourseFallbackDir; // where the course is looked for besides the working directory
        int ReplyTimeoutMs = 5000;
    };

    // How a wait ended.
    enum class TWaitEnd {
        Reached,  // the client state is in the wanted set
        Refused,  // a final state: 50, 51 or 52
        LinkDown, // the connection could not be made or was lost
        TimedOut, // no reply within the time-out
        Gone      // the window closed or the connection was already given up
    };

    explicit TForm1(QWidget* Parent = nullptr);
    explicit TForm1(const TOptions& Options, QWidget* Parent = nullptr);
    ~TForm1() override;

    // Every message to the user goes here. The default opens a message box
    // that does not block; tests replace it.
    std::function<void(const QString& Message)> ShowMessage;

    // The controls, named as on the form.
    QFrame* P_Spielstart;
    QPushButton* B_Anmelden;
    QLineEdit* T_Server;
    QPushButton* B_Join;
    QLineEdit* T_Nickname;
    QFrame* P_Warten;
    QLabel* Label1;
    QPlainTextEdit* M_Players;
    QPushButton* B_Start;
    QTimer* Ti_Refresh;

    TPuttpartie* Client() const { return FClient.get(); }
    TBallPos Aim() const { return FAim.Vector; }
    double Strength() const { return FAim.Strength; }
    const QImage& BackBuffer() const { return FBackBuffer; }
    bool InGame() const { return FInGame; }

    void B_AnmeldenClick();
    void B_JoinClick();
    void B_StartClick();
    void Ti_RefreshTimer();
    // Called once per game tick: asks for the may-shoot flag, the positions
    // (and the strokes when they are a second old), then redraws.
    void DrawGame();
    // X, Y in course pixels.
    void FormMouseMove(double X, double Y);
    void FormMouseDown();

    // Runs the event loop until the client state is in States or the wait
    // cannot end well; every end but Reached has already been told to the
    // user and has given the connection up.
    TWaitEnd WaitForState(std::initializer_list<int> States);

protected:
    void closeEvent(QCloseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    enum class TPhase { Start, Connected, WaitingRoom, Game };

    void FormCreate();
    void BuildControls();
    void SetPhase(TPhase Phase);
    void CenterOnScreen();
    void TickWaitingRoom();
    void EnterGame();
    void StartGame();
    bool ReadNamesAndColors();
    // Tells the user, closes the connection and returns to the login panel.
    void GiveUp(const QString& Message);
    // Frees the client; Tell closes the connection as the player's own doing first.
    void ReleaseClient(bool Tell);
    void CheckLink();
    TWaitEnd Wait(const std::function<bool()>& Done);
    void ReportError(const std::string& Message);
    QString RefusalMessage() const;
    QString LinkMessage() const;

    TOptions FOptions;
    std::unique_ptr<TPuttpartie> FClient;
    Spielansicht::TAim FAim{10.0, {0.0, 0.0}};
    QImage FBackBuffer;
    Spielansicht::TSpriteCache FSprites;
    bool FInGame = false;
    bool FPolling = false;      // Ti_Refresh runs between waits
    bool FClosing = false;      // set once: nothing touches FClient afterwards
    int FWaitDepth = 0;         // WaitForState calls running
    bool FStartPending = false; // B_Start came while the waiting room's request was outstanding
    bool FReloadNames = false;  // the last position list did not match the names
    int FNameCount = 0;         // entries of the last name list
    int FBallCount = 0;         // entries of the last position list
    QElapsedTimer FShotsAge;    // invalid until the first stroke list
    std::set<std::string> FShownErrors; // errors of this connection already told
};
