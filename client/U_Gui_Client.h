// The client window: login, waiting room and game view.
//
// In the game the window is resizable: the course view takes the room the
// score panel on the right leaves it and scales the course to fit.
//
// The window holds no game state: TSitzung decides every request and
// reports what happened; the window wires buttons, two timers and the mouse
// to it and draws what it reports. Ti_Refresh drives the session's tick,
// Ti_Frame draws the game twice a refresh of the screen, each ball where
// TBallVerlauf places it at the frame's time (TFrameTakt). Nothing here waits for a reply.
#pragma once

#include "U_Klang.h"
#include "U_Scorekarte.h"
#include "U_Sitzung.h"
#include "U_Spielansicht.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TChatfeld;
class TNachbarn;
class TServerliste;
class TWiederverbindungsfeld;
class TZuletzt;
class TLobby;
class TNeuerTischDialog;
class TBestenlistenfenster;
class TPasswortDialog;
class QCheckBox;
class QFrame;
class TKlaenge;
class TErgebnistafel;
class TPunktetafel;
class TSpielflaeche;
class QLabel;
class QLineEdit;
class QMessageBox;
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
        // Tests put a twin and their own clock here; empty: TCP and a steady clock.
        TSitzung::TFactory Factory;
        TSitzung::TClock Clock;
        // Where ticked passwords are kept; empty: the user's settings.
        std::shared_ptr<TSitzung::TPasswortSpeicher> Passwords;
        // The room the game window may take; empty: the screen's available area.
        QSize ScreenRoom;
        // Where the address, nickname, sound and window size are remembered; empty: the user's settings.
        QString SettingsFile;
        // Where courses fetched from servers are kept; empty: none are fetched.
        std::string CourseCacheDir;
        // After Anmelden: the server's tables, where it has several (TSitzung::TOptions::Lobby).
        bool Lobby = false;
    };

    // Frames a second when the screen does not say its refresh rate.
    static constexpr double DefaultFrameRate = 60.0;
    static constexpr int FramesPerRefresh = 1;
    // FramesPerRefresh, or 1 or 2 as PUTT_FRAMES_PER_REFRESH says.
    static int FramesPerScreenRefresh();
    // A fast screen's frames are short enough on their own.
    static constexpr double MaxFrameRate = 240.0;

    // A German message of the session or the login rules in the window's
    // language: the whole text, or a known beginning before its detail.
    static QString Meldung(const std::string& Text);
    // "Eingelocht mit N Schlägen!" once the own ball dropped, "Aufgenommen
    // nach N Schlägen" once the own player was lifted; empty before.
    static QString OwnResultText(const TTisch& Table);
    static constexpr QSize MinimumGameSize{320, 240};

    // The window's size in the game: the course at 1:1 with the score panel
    // beside it, scaled down as a whole where that does not fit Available; at
    // least MinHeight high, so that the column beside the course has its rows.
    static QSize GameSize(QSize Course, QSize Available, int MinHeight = MinimumGameSize.height());
    // "WIDTHxHEIGHT+X+Y" (as PUTT_WINDOW_AREA gives it); null for anything else.
    static QRect ParseArea(const QString& Text);
    // The part of the screen the window keeps to from now on (windows side
    // by side); null: the screen's available area.
    void KeepTo(QRect Area);
    // Score rows the panel always has room for: the own row and five others.
    static constexpr int MinimumScoreRows = 6;
    // The column beside the course with MinimumScoreRows rows and a chat box of two lines.
    int MinimumSideHeight() const;

    explicit TForm1(QWidget* Parent = nullptr);
    explicit TForm1(const TOptions& Options, QWidget* Parent = nullptr);
    ~TForm1() override;

    // Every message to the user goes here. The default opens a message box
    // that does not block, one at a time: a newer text replaces the one shown.
    // Tests replace it.
    std::function<void(const QString& Message)> ShowMessage;
    // The server wants a password: the default opens a prompt that does not
    // block and answers the session; tests replace it.
    std::function<void(bool Wrong)> AskPassword;

    // The controls, named as on the form.
    QFrame* P_Spielstart;
    QPushButton* B_Anmelden;
    QLineEdit* T_Server;
    QPushButton* B_Join;
    QLineEdit* T_Nickname;
    QPushButton* B_Zuschauen;
    QLabel* L_NicknameCut; // under the box while a typed or pasted name was cut
    QFrame* P_Warten;
    QLabel* Label1;
    QPlainTextEdit* M_Players;
    QPushButton* B_Start;
    QLabel* L_Warteinfo;                  // in the waiting room: the holes and par of what is played
    TKursfortschritt* W_WarteFortschritt; // in the waiting room: a course coming in
    TLobby* W_Lobby;                      // in the waiting room's place while the server's tables are listed
    QPushButton* B_NaechsteRunde;         // in the result table when the round is over
    QWidget* W_Spiel;                     // the game: the view and, beside it, W_Seite
    TSpielflaeche* W_Feld;
    QWidget* W_Seite; // the column right of the course: the score panel, room for more below it
    TPunktetafel* W_Punkte;
    TErgebnistafel* W_Ergebnis;
    TChatfeld* F_Chat;                // in W_Seite, below the scores
    QCheckBox* C_Ton;                 // in W_Seite: sound on or off, remembered
    QPushButton* B_Einladen;          // in W_Seite: copies InviteLink to the clipboard
    TServerliste* W_Zuletzt;          // under the login panel: the servers played last
    TServerliste* W_Nachbarn;         // under it: the servers on the local network, live
    TWiederverbindungsfeld* W_Wieder; // over the window while a lost connection is tried again
    TScorekarte* W_Karte;             // over the course when a hole of a set is over
    TKursfortschritt* W_Fortschritt;  // while a course comes in
    QLabel* L_Bahn;                   // "Bahn n/N · Par p" above the scores
    QLabel* L_Zuschauer;              // below the scores: how many watch, while anyone does
    QTimer* Ti_Refresh;               // the session's tick
    QTimer* Ti_Frame;                 // one game frame

    TSitzung& Session() { return *FSession; }
    TPuttpartie* Client() const { return FSession->Game(); }
    TBallPos Aim() const { return FAim.Vector; }
    double Strength() const { return FAim.Strength; }
    // The sounds the last frame played (tests); the window plays them unless muted.
    const std::vector<TKlang>& LastSounds() const { return FLastSounds; }
    // The game view as painted now; null outside the game.
    QImage BackBuffer() const;
    bool InGame() const { return FSession->GetPhase() == TSitzung::TPhase::Game; }
    // Playing or watching: the course and the balls are drawn.
    bool ShowsTable() const { return InGame() || FSession->GetPhase() == TSitzung::TPhase::Watching; }
    // Where the own ball is drawn now; (0, 0) without one.
    TBallPos OwnDrawnPos() const;

    // A started client's argument (an address or an invitation link): fills
    // the address, connects and joins with the remembered nickname; without
    // one, the nickname box waits. A bad one is told and nothing is sent.
    void ConnectTo(const std::string& Target);
    // The servers played last, as W_Zuletzt shows them.
    const TZuletzt& Zuletzt() const { return *FZuletzt; }
    // The table an invitation named; empty: the server's default.
    const std::string& InvitedTable() const { return FInvitedTable; }
    // The link to the server (and table) this window is connected to; empty in phase Login.
    QString InviteLink() const;

    void B_AnmeldenClick();
    void B_EinladenClick();
    void B_JoinClick();
    void B_ZuschauenClick();
    void B_StartClick();
    void B_NaechsteRundeClick();
    // Bestenliste: asks the server, the dialog opens when both lists are read.
    void B_BestenlisteClick();
    // Draws one game frame at the clock's time.
    void DrawFrame();
    // Draws the game as it is at Now (ms of the clock).
    void DrawFrameAt(double Now);
    // X, Y in course pixels.
    void FormMouseMove(double X, double Y);
    // A left press on the game view.
    void FormMouseDown();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void FormCreate();
    void BuildControls();
    void PhaseChanged(TSitzung::TPhase Phase);
    void ShowRoomNames();
    void ShowWaitingInfo();
    // Address and table to the login, connect, and join when the name is the user's own.
    void Open(const std::string& Address, const std::string& Table);
    void ShowZuletzt();
    void ShowNachbarn();
    // The table the connection is at, for a link; empty: the default one.
    std::string PlayedTable() const;
    // The lobby's buttons: the nickname from its box, then the session.
    void LobbyEnter(const std::string& Table, bool Watch);
    void LobbyCreate();
    QString Title(TSitzung::TPhase Phase) const;
    void CenterOnScreen();
    void EnterGame();
    // Gives the window the size the shown hole wants, unless the user's own
    // size already holds it.
    void FitHole();
    // The room the game window may take on its screen.
    QSize Room() const;
    // Where on the screen the window stays.
    QRect Area() const;
    // The band above the course that a spectator's login panel takes.
    int TopBand() const;
    void LayOutGame();
    void ViewPress(Qt::MouseButton Button, bool Double);
    QString SettingsPath() const;
    void LoadSettings();
    // The game window's size, remembered for its course's size.
    void SaveGameSize();
    // The own ball's place in one frame's drawn positions.
    TBallPos OwnIn(const TTisch& Table) const;
    // The aim from the own ball as drawn (Own) to the pointer.
    void UpdateAim(TBallPos Own);
    // Ti_Frame's: draws the frame due and waits for the next.
    void NextFrame();
    void StartFrames();

    TOptions FOptions;
    TSitzung::TClock FClock;
    TFrameTakt FFrames{1000.0 / DefaultFrameRate};
    std::unique_ptr<TSitzung> FSession;
    std::unique_ptr<TKlaenge> FKlaenge;
    TKlangfolge FKlangfolge;
    Spielansicht::TAim FAim{10.0, {0.0, 0.0}};
    TBallPos FPointer;
    bool FHasPointer = false;
    // The game view saw the press before this one: a double click whose
    // first half went to "Spiel starten" does not shoot.
    bool FSawPress = false;
    QString FAddress; // as typed at Anmelden, for the title
    std::string FInvitedTable;
    bool FSelectInvited = false; // the lobby's first list selects FInvitedTable
    std::unique_ptr<TZuletzt> FZuletzt;
    std::unique_ptr<TNachbarn> FNachbarn;
    bool FPlayedNoted = false; // this connection's join is in FZuletzt
    std::vector<TKlang> FLastSounds;
    const void* FShownCourse = nullptr; // the course pixels the view was last given
    QSize FSizedTo;                     // what FitHole gave the window last; another size is the user's
    QSize FWanted;                      // the size the last hole wanted
    QRect FArea;                        // KeepTo's
    QPointer<QMessageBox> FMessageBox;
    QPointer<TPasswortDialog> FPasswordDialog;
    QPointer<TNeuerTischDialog> FNewTableDialog;
    QPointer<TBestenlistenfenster> FBoardDialog;
    void BoardRead();
    bool FBoardWanted = false; // the user asked: show the dialog once read
    std::string FBoardNickname;
    std::string FBestOwn; // nickname of the final card asked about; empty: none
    int FBestTotal = -1;  // its total, to be matched against the own best rounds
};
