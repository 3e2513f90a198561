/*
 * Turns clicks, typed text and pointer moves into calls on the session, and the session's
 * callbacks into what the widgets show. PhaseChanged is the hub: for a phase it decides which
 * panels are visible, which controls are enabled and which timers run. Ti_Refresh ticks the
 * session outside the login phase; Ti_Frame draws while the user plays or watches. DrawFrameAt
 * takes one snapshot of the table and feeds the score panel, the result boards, the sounds and the
 * course view from it. The constructor wires the session, builds the controls and then calls
 * FormCreate, in that order.
 */
#include "U_Gui_Client.h"

#include "U_Anmeldung.h"
#include "U_Bestenlistenfenster.h"
#include "U_Chatfeld.h"
#include "U_Einladung.h"
#include "U_Formular.h"
#include "U_Lobby.h"
#include "U_Nachbarn.h"
#include "U_Passwort.h"
#include "U_Platzschein.h"
#include "U_Punktetafel.h"
#include "U_Serverlisten.h"
#include "U_Spielflaeche.h"
#include "U_Text.h"
#include "U_Uhr.h"
#include "U_Wiederverbindungsfeld.h"
#include "U_Ziel.h"
#include "U_Zuletzt.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The form's outer size and what the window frame takes of it.
constexpr int OuterWidth = 288;
constexpr int OuterHeight = 404;
const QSize ClientArea = Protokoll::ClientSize(OuterWidth, OuterHeight);
// Below the waiting room's panel: what is played and a download's progress.
constexpr QRect WaitingStrip{8, 373, 257, 44};

std::unique_ptr<TPuttpartie> TcpClient(const std::string& Host, std::uint16_t Port) {
    return std::make_unique<TPuttpartie>(Host, Port);
}

} // namespace

TForm1::TForm1(QWidget* Parent) : TForm1(TOptions{}, Parent) {}

// The session and the frame timing share FClock, so the times handed to TableAt fit the session's
// own. The callbacks set here touch widgets that BuildControls makes later, so the session must
// not be asked to do anything before that.
TForm1::TForm1(const TOptions& Options, QWidget* Parent)
    : QWidget(Parent), FOptions(Options),
      FClock(Options.Clock ? Options.Clock : TSitzung::TClock(Protokoll::SteadyMs)) {
    ShowMessage = [this](const QString& Message) {
        // A server may make messages faster than anyone reads them: one box, the newest text.
        if (FMessageBox) {
            FMessageBox->setText(Message);
            return;
        }
        FMessageBox = new QMessageBox(QMessageBox::Warning, windowTitle(), Message, QMessageBox::Ok, this);
        FMessageBox->setAttribute(Qt::WA_DeleteOnClose);
        FMessageBox->open(); // never a nested event loop
    };
    // Replaces a dialog still open, so a wrong password brings up a fresh one. The heading is the
    // address alone until the session knows a table name. The dialog is kept in FPasswordDialog
    // for PhaseChanged to close.
    AskPassword = [this](bool Wrong) {
        delete FPasswordDialog;
        const QString table = QString::fromStdString(FSession->TableName());
        auto* dialog = new TPasswortDialog(
            table.isEmpty() ? FAddress : QStringLiteral("%1 \u2014 %2").arg(FAddress, table), Wrong, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->OnGiven = [this](const std::string& Secret, bool Remember) {
            FSession->GivePassword(Secret, Remember);
        };
        dialog->OnCancelled = [this] { FSession->CancelPassword(); };
        FPasswordDialog = dialog;
        dialog->open();
    };
    TSitzung::TOptions session;
    session.Port = Options.Port;
    session.Passwords = Options.Passwords ? Options.Passwords : std::make_shared<TPasswortAblage>();
    // In the user's data folder: a seat outlives this window, a restart and a
    // crash. A window given its own settings file (tests) keeps them beside it.
    session.Tokens = std::make_shared<TPlatzschein>(
        Options.SettingsFile.isEmpty()
            ? QString()
            : QFileInfo(Options.SettingsFile).dir().filePath(QStringLiteral("Platzscheine.conf")));
    session.CourseFallbackDir = Options.CourseFallbackDir;
    session.CourseCacheDir = Options.CourseCacheDir;
    session.ReplyTimeoutMs = Options.ReplyTimeoutMs;
    session.Lobby = Options.Lobby;
    // PUTT_BALLS=positions: pushed positions as before, to measure the two side by side.
    session.RollBalls = qEnvironmentVariable("PUTT_BALLS") != QLatin1String("positions");
    FSession = std::make_unique<TSitzung>(
        session, Options.Factory ? Options.Factory : TSitzung::TFactory(TcpClient), FClock);
    FSession->OnPhase = [this](TSitzung::TPhase Phase) { PhaseChanged(Phase); };
    FSession->OnRoomNames = [this] { ShowRoomNames(); };
    FSession->OnChat = [this] { F_Chat->Show(FSession->ChatLines()); };
    FSession->OnChatRefused = [this](const QString& Text) { F_Chat->OfferAgain(Text); };
    FSession->OnMessage = [this](const std::string& Message) { ShowMessage(Meldung(Message)); };
    FSession->OnPassword = [this](bool Wrong) { AskPassword(Wrong); };
    FSession->OnBoard = [this] { BoardRead(); };
    // Followed to a fleet's other server: links, the recent list and the title name that one.
    FSession->OnServer = [this] {
        // Back at the server typed: as typed.
        const QString typed = T_Server->text().trimmed();
        // Both sides are parsed with the same default port: if that is 3000, a typed "host" equals
        // the session's "host:3000", and the user's own spelling stays in the title.
        const Anmeldung::TAddress was = Anmeldung::ParseAddress(typed.toStdString(), FOptions.Port);
        const Anmeldung::TAddress now = Anmeldung::ParseAddress(FSession->Address(), FOptions.Port);
        FAddress = was.Host == now.Host && was.Port == now.Port ? typed
                                                                : QString::fromStdString(FSession->Address());
        setWindowTitle(Title(FSession->GetPhase()));
    };
    // std::exchange stands first in the test, so the first table list clears FSelectInvited even
    // when no table was named, and later lists leave the user's selection alone. An open dialog
    // for a new table gets the session's present course sets.
    FSession->OnTables = [this] {
        W_Lobby->Show(FSession->Tables());
        // A link's table waits selected for the name still to be typed, once: then the user chooses.
        if (std::exchange(FSelectInvited, false) && !FInvitedTable.empty())
            W_Lobby->Select(FInvitedTable);
        if (FNewTableDialog)
            FNewTableDialog->SetCourseSets(FSession->CourseSets());
    };
    BuildControls();
    FormCreate();
}

// The callbacks go first, so that nothing Leave reports can reach a form being torn down. The
// child widgets are deleted later, in QWidget's destructor.
TForm1::~TForm1() {
    FSession->OnPhase = nullptr;
    FSession->OnRoomNames = nullptr;
    FSession->OnChat = nullptr;
    FSession->OnChatRefused = nullptr;
    FSession->OnMessage = nullptr;
    FSession->OnPassword = nullptr;
    FSession->OnTables = nullptr;
    FSession->OnServer = nullptr;
    FSession->OnBoard = nullptr;
    FSession->Leave();
    FNachbarn.reset(); // its thread stops before the window it posts to goes
}

// Makes the form's lasting controls once, at fixed places for the login form and in a column
// layout beside the course. Later code shows, hides, moves or enables them; what the user stored
// comes in afterwards through LoadSettings.
void TForm1::BuildControls() {
    setWindowTitle(QStringLiteral("Puttpartie"));
    const QFont font = Protokoll::FormFont();
    setFont(font);

    P_Spielstart = new QFrame(this);
    P_Spielstart->setGeometry(8, 8, 257, 113);
    P_Spielstart->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P_Spielstart->setAutoFillBackground(true); // over the course while watching
    B_Anmelden = new QPushButton(tr("Anmelden"), P_Spielstart);
    B_Anmelden->setGeometry(16, 8, 75, 25);
    T_Server = new QLineEdit("127.0.0.1", P_Spielstart);
    T_Server->setGeometry(104, 8, 121, 21);
    B_Join = new QPushButton(tr("Join"), P_Spielstart);
    B_Join->setGeometry(16, 40, 75, 25);
    T_Nickname = new QLineEdit(tr("Gast"), P_Spielstart);
    T_Nickname->setGeometry(104, 40, 121, 21);
    T_Nickname->setMaxLength(int(Protokoll::MaxNicknameBytes)); // Latin-1: a character is a byte
    B_Zuschauen = new QPushButton(tr("Zuschauen"), P_Spielstart);
    B_Zuschauen->setGeometry(16, 72, 75, 25);
    L_NicknameCut =
        new QLabel(tr("Höchstens %1 Zeichen: gekürzt.").arg(Protokoll::MaxNicknameBytes), P_Spielstart);
    L_NicknameCut->setGeometry(104, 62, 150, 15);
    L_NicknameCut->hide();
    // The box cuts a longer name: say so instead of cutting without a word.
    connect(T_Nickname, &QLineEdit::inputRejected, L_NicknameCut, &QLabel::show);
    // textEdited comes from the user's typing and not from setText. At full length the hint stays;
    // it goes once a character has been deleted.
    connect(T_Nickname, &QLineEdit::textEdited, this, [this] {
        if (T_Nickname->text().size() < T_Nickname->maxLength())
            L_NicknameCut->hide();
    });

    W_Zuletzt = new TServerliste(tr("Zuletzt gespielt"), tr("Noch kein Server"), true, this);
    W_Zuletzt->setGeometry(8, 128, 257, 117);
    // Index is a row of the list. ShowZuletzt makes one row for each entry in the same order, so
    // it also indexes Entries(). That is why OnRemove rebuilds the rows at once: otherwise the
    // rows behind the removed one would name the wrong entry.
    W_Zuletzt->OnSelect = [this](int Index) {
        T_Server->setText(FZuletzt->Entries()[std::size_t(Index)].Address);
    };
    W_Zuletzt->OnOpen = [this](int Index) {
        const TZuletzt::TEintrag& e = FZuletzt->Entries()[std::size_t(Index)];
        // toStdString makes copies, so Open does not depend on e if the list changes while
        // connecting.
        Open(e.Address.toStdString(), e.Table.toStdString());
    };
    W_Zuletzt->OnRemove = [this](int Index) {
        FZuletzt->Remove(Index);
        ShowZuletzt();
    };
    W_Nachbarn = new TServerliste(tr("Im lokalen Netz"), tr("Suche …"), false, this);
    W_Nachbarn->setGeometry(8, 250, 257, 117);
    W_Nachbarn->OnSelect = [this](int Index) {
        // The neighbours can change between the drawing of the list and the click, so the row is
        // checked against a fresh result. A row that no longer exists does nothing.
        const std::vector<TNachbarn::TNachbar> found = FNachbarn->Found();
        if (std::size_t(Index) < found.size())
            T_Server->setText(QString::fromStdString(
                Ziel::Parse(found[std::size_t(Index)].Host, found[std::size_t(Index)].Port).Address));
    };
    W_Nachbarn->OnOpen = [this](int Index) {
        const std::vector<TNachbarn::TNachbar> found = FNachbarn->Found();
        if (std::size_t(Index) < found.size())
            Open(Ziel::Parse(found[std::size_t(Index)].Host, found[std::size_t(Index)].Port).Address, {});
    };

    P_Warten = new QFrame(this);
    P_Warten->setGeometry(8, 128, 257, 241);
    P_Warten->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel(tr("Bisher eingeloggt:"), P_Warten);
    // A label grows to its caption, as on the form it came from.
    const QFontMetrics metrics(font);
    Label1->setGeometry(16, 8, std::max(84, metrics.horizontalAdvance(Label1->text())),
                        std::max(13, metrics.height()));
    M_Players = new QPlainTextEdit(P_Warten);
    M_Players->setGeometry(8, 24, 225, 161);
    // What is played, before it begins: the set's holes and par, a download's
    // progress; in a strip below the waiting room, which keeps its form.
    L_Warteinfo = new QLabel(this);
    L_Warteinfo->setGeometry(WaitingStrip.x(), WaitingStrip.y(), WaitingStrip.width(), 18);
    L_Warteinfo->hide();
    W_WarteFortschritt = new TKursfortschritt(this);
    B_Start = new QPushButton(tr("Spiel starten"), P_Warten);
    B_Start->setGeometry(80, 200, 97, 33);
    W_Lobby = new TLobby(this);
    // The lobby takes the waiting room's place on the form; PhaseChanged shows each in its own
    // phase, so they do not overlap.
    W_Lobby->setGeometry(P_Warten->geometry());
    W_Lobby->hide();
    W_Lobby->OnEnter = [this](const std::string& Table, bool Watch) { LobbyEnter(Table, Watch); };
    W_Lobby->OnCreate = [this] { LobbyCreate(); };
    W_Lobby->OnBoard = [this] { B_BestenlisteClick(); };
    W_Spiel = new QWidget(this);
    W_Spiel->hide();
    W_Feld = new TSpielflaeche(W_Spiel);
    W_Feld->OnPointer = [this](TBallPos At) { FormMouseMove(At.X, At.Y); };
    W_Feld->OnPress = [this](Qt::MouseButton Button, bool Double) { ViewPress(Button, Double); };
    W_Seite = new QWidget(W_Spiel);
    auto* side = new QVBoxLayout(W_Seite);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(2);
    L_Bahn = new QLabel(W_Seite);
    L_Bahn->setAlignment(Qt::AlignCenter);
    L_Bahn->setAccessibleName(tr("Bahn und Par"));
    L_Bahn->hide();
    side->addWidget(L_Bahn);
    W_Punkte = new TPunktetafel(W_Seite);
    side->addWidget(W_Punkte, 1);
    L_Zuschauer = new QLabel(W_Seite);
    L_Zuschauer->setAlignment(Qt::AlignCenter);
    L_Zuschauer->hide();
    side->addWidget(L_Zuschauer);
    F_Chat = new TChatfeld(W_Seite);
    F_Chat->setFixedHeight(TChatfeld::UsualHeight);
    F_Chat->OnSend = [this](const QString& Text) { return FSession->Chat(Text); };
    F_Chat->OnHide = [this](const std::string& Name, bool Hide) {
        Hide ? FSession->HideChatOf(Name) : FSession->ShowChatOf(Name);
    };
    F_Chat->HiddenNames = [this] {
        // begin and end come from two calls, so HiddenChat has to return a reference to one and
        // the same container.
        return std::vector<std::string>(FSession->HiddenChat().begin(), FSession->HiddenChat().end());
    };
    side->addWidget(F_Chat);
    C_Ton = new QCheckBox(tr("Ton"), W_Seite);
    C_Ton->setChecked(true);
    C_Ton->setAccessibleName(tr("Ton an"));
    side->addWidget(C_Ton);
    B_Einladen = new QPushButton(tr("Einladen"), W_Seite);
    B_Einladen->setAccessibleName(tr("Einladungslink kopieren"));
    side->addWidget(B_Einladen);
    connect(B_Einladen, &QPushButton::clicked, this, &TForm1::B_EinladenClick);
    FKlaenge = std::make_unique<TKlaenge>();
    // Connected after the first setChecked above, which therefore writes nothing, and after
    // FKlaenge exists. When LoadSettings switches the box, this handler writes back the value just
    // read.
    connect(C_Ton, &QCheckBox::toggled, this, [this](bool On) {
        FKlaenge->SetMuted(!On);
        QSettings(SettingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Ton/Stumm"), !On);
    });
    B_NaechsteRunde = new QPushButton(tr("Nächste Runde"));
    W_Ergebnis = new TErgebnistafel(B_NaechsteRunde, W_Feld);
    W_Ergebnis->hide();
    W_Karte = new TScorekarte(W_Feld);
    W_Karte->hide();
    W_Fortschritt = new TKursfortschritt(W_Feld);

    Ti_Refresh = new QTimer(this);
    Ti_Refresh->setInterval(TSitzung::TickMs);
    Ti_Refresh->setTimerType(Qt::PreciseTimer);
    Ti_Frame = new QTimer(this);
    // Single shot, because NextFrame works out a new wait after each frame.
    Ti_Frame->setSingleShot(true);
    Ti_Frame->setTimerType(Qt::PreciseTimer);

    setTabOrder(B_Anmelden, T_Server);
    setTabOrder(T_Server, T_Nickname);
    setTabOrder(T_Nickname, B_Join);
    setTabOrder(B_Join, B_Zuschauen);
    // Each call puts its second widget directly behind its first, so B_Start comes between B_Join
    // and B_Zuschauen, and M_Players follows B_Start.
    setTabOrder(B_Join, B_Start);
    setTabOrder(B_Start, M_Players);

    connect(B_Anmelden, &QPushButton::clicked, this, &TForm1::B_AnmeldenClick);
    connect(B_Join, &QPushButton::clicked, this, &TForm1::B_JoinClick);
    connect(B_Zuschauen, &QPushButton::clicked, this, &TForm1::B_ZuschauenClick);
    connect(B_Start, &QPushButton::clicked, this, &TForm1::B_StartClick);
    connect(B_NaechsteRunde, &QPushButton::clicked, this, &TForm1::B_NaechsteRundeClick);
    connect(W_Karte->Next, &QPushButton::clicked, this, &TForm1::B_NaechsteRundeClick);
    connect(W_Karte->Board, &QPushButton::clicked, this, &TForm1::B_BestenlisteClick);
    // Enter presses the box's button; a disabled button ignores it.
    connect(T_Server, &QLineEdit::returnPressed, B_Anmelden, &QPushButton::click);
    // In the lobby PhaseChanged has B_Join disabled as well as hidden, so this click does nothing
    // there and the connection below acts alone.
    connect(T_Nickname, &QLineEdit::returnPressed, B_Join, &QPushButton::click);
    // In the lobby Join is hidden: Enter joins the chosen table.
    connect(T_Nickname, &QLineEdit::returnPressed, W_Lobby->B_Beitreten, [this] {
        if (FSession->GetPhase() == TSitzung::TPhase::Lobby)
            W_Lobby->B_Beitreten->click();
    });
    W_Wieder = new TWiederverbindungsfeld(this);
    connect(W_Wieder->B_Abbrechen, &QPushButton::clicked, this, [this] { FSession->CancelReconnect(); });
    connect(Ti_Refresh, &QTimer::timeout, this, [this] {
        // First, since a tick may change the phase; the tests below then see the panels of the new
        // one.
        FSession->OnTick();
        if (P_Warten->isVisible())
            ShowWaitingInfo();
        if (W_Wieder->isVisible())
            W_Wieder->Show(FSession->ReconnectInMs(), FSession->ReconnectLeftMs());
    });
    connect(Ti_Frame, &QTimer::timeout, this, &TForm1::NextFrame);

    // For screen readers: what each control is.
    B_Anmelden->setAccessibleName(tr("Anmelden"));
    T_Server->setAccessibleName(tr("Serveradresse"));
    T_Server->setAccessibleDescription(tr("Name oder Adresse des Servers, auch mit :Port"));
    B_Join->setAccessibleName(tr("Join"));
    B_Zuschauen->setAccessibleName(tr("Zuschauen"));
    F_Chat->M_Chat->setAccessibleName(tr("Chat"));
    F_Chat->T_Chat->setAccessibleName(tr("Chatzeile"));
    T_Nickname->setAccessibleName(tr("Spitzname"));
    T_Nickname->setAccessibleDescription(
        tr("Höchstens %1 Zeichen, ohne Leerzeichen").arg(Protokoll::MaxNicknameBytes));
    L_NicknameCut->setAccessibleName(tr("Hinweis zum Spitznamen"));
    P_Spielstart->setAccessibleName(tr("Anmeldung"));
    P_Warten->setAccessibleName(tr("Warteraum"));
    Label1->setBuddy(M_Players);
    M_Players->setAccessibleName(tr("Bisher eingeloggt"));
    B_Start->setAccessibleName(tr("Spiel starten"));
    B_NaechsteRunde->setAccessibleName(tr("Nächste Runde"));
    W_Spiel->setAccessibleName(tr("Spiel"));
}

QString TForm1::SettingsPath() const {
    return FOptions.SettingsFile.isEmpty() ? Protokoll::SettingsFile(QStringLiteral("Puttpartie"))
                                           : FOptions.SettingsFile;
}

// An entry missing from the file leaves the text BuildControls put in the box. SetMuted is called
// outright, because toggled comes only when the box really changes and would not pass on a state
// that was already set.
void TForm1::LoadSettings() {
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    C_Ton->setChecked(!settings.value(QStringLiteral("Ton/Stumm"), false).toBool());
    FKlaenge->SetMuted(!C_Ton->isChecked());
    T_Server->setText(settings.value(QStringLiteral("Anmeldung/Server"), T_Server->text()).toString());
    T_Nickname->setText(settings.value(QStringLiteral("Anmeldung/Spitzname"), T_Nickname->text())
                            .toString()
                            .left(T_Nickname->maxLength()));
}

// Stores the window's size together with the course's, since EnterGame restores it only for a
// course of equal size. Without a visible game view or without a game, the last stored size stays.
void TForm1::SaveGameSize() {
    const TPuttpartie* game = FSession->Game();
    if (!W_Spiel->isVisible() || !game)
        return;
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Fenster/Kurs"), Spielansicht::CourseSize(game->GetCourse()));
    settings.setValue(QStringLiteral("Fenster/Groesse"), size());
}

void TForm1::FormCreate() {
    // A zero vector stands for no aim yet: FormMouseDown sends no shot for it.
    FAim = {10.0, {0.0, 0.0}};
    LoadSettings();
    FZuletzt = std::make_unique<TZuletzt>(SettingsPath());
    ShowZuletzt();
    // Called on the responder's thread: the list is filled in this one.
    FNachbarn = std::make_unique<TNachbarn>(
        [this] { QMetaObject::invokeMethod(this, &TForm1::ShowNachbarn, Qt::QueuedConnection); });
    // Gives the list its first state. A queued call from the responder's thread runs only when
    // this thread is back in its event loop, and by then FNachbarn is assigned.
    ShowNachbarn();
    PhaseChanged(TSitzung::TPhase::Login);
    CenterOnScreen();
    // A fresh start: straight on to typing the address.
    setFocusProxy(T_Server);
    T_Server->setFocus();
    T_Server->selectAll();
}

void TForm1::CenterOnScreen() {
    if (!FArea.isNull()) {
        move(FArea.topLeft());
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The login form's nominal outer size is used, as the real frame is not known before the
    // window is shown. On a free area of 1920 x 1040 from 0,0 the centre is 959,519, and the
    // window goes to 959 - 144 = 815 and 519 - 202 = 317.
    const QPoint centre = screen->availableGeometry().center();
    move(centre.x() - OuterWidth / 2, centre.y() - OuterHeight / 2);
}

// Sets the window up for Phase, whatever it showed before. Most of it follows from Phase alone;
// the rest depends on FPlayedNoted, on whether the game view is already visible and on which
// timers run. FormCreate calls it once for the login phase, and the session for its changes.
void TForm1::PhaseChanged(TSitzung::TPhase Phase) {
    using TPhase = TSitzung::TPhase;
    const bool game = Phase == TPhase::Game;
    const bool table = game || Phase == TPhase::Watching;
    // The game view stays, empty (the lost connection's course is gone), under the countdown.
    const bool reconnecting = Phase == TPhase::Reconnecting;
    W_Wieder->setVisible(reconnecting);
    if (reconnecting) {
        W_Wieder->Show(FSession->ReconnectInMs(), FSession->ReconnectLeftMs());
        W_Wieder->Place();
    }
    setWindowTitle(Title(Phase));
    // Before W_Spiel is hidden or the window resized below, because SaveGameSize reads both.
    if (!game)
        SaveGameSize();
    // Stays visible for a spectator, who can join from it.
    P_Spielstart->setVisible(!game && !reconnecting);
    if (Phase != TPhase::Watching)
        P_Spielstart->move(8, 8);
    P_Warten->setVisible(Phase == TPhase::WaitingRoom);
    L_Warteinfo->setVisible(Phase == TPhase::WaitingRoom);
    if (Phase != TPhase::WaitingRoom)
        W_WarteFortschritt->hide();
    W_Zuletzt->setVisible(Phase == TPhase::Login || Phase == TPhase::Connected || Phase == TPhase::Joining);
    W_Zuletzt->setEnabled(Phase == TPhase::Login);
    // isVisibleTo and not isVisible: FormCreate runs this before the window itself is shown, when
    // isVisible is false even for a panel that is meant to show.
    W_Nachbarn->setVisible(W_Zuletzt->isVisibleTo(this));
    W_Nachbarn->setEnabled(Phase == TPhase::Login);
    if (Phase == TPhase::Login)
        FPlayedNoted = false;
    // Notes the server once per login, at the waiting room or the game, whichever comes first. The
    // flag falls only in the login phase, so coming back from a reconnect is not counted as
    // another visit. The exchange stands last, so that other phases do not set the flag.
    if ((Phase == TPhase::WaitingRoom || Phase == TPhase::Game) && !std::exchange(FPlayedNoted, true)) {
        // "host" and "host:3000" are one server.
        const Ziel::TZiel ziel = Ziel::Parse(FAddress.toStdString(), FOptions.Port);
        FZuletzt->Played(QString::fromStdString(ziel.Address), QString::fromStdString(PlayedTable()),
                         QDateTime::currentDateTimeUtc());
        ShowZuletzt();
    }
    W_Lobby->setVisible(Phase == TPhase::Lobby);
    // The lobby's own buttons choose the table: no second Join beside them.
    B_Join->setVisible(Phase != TPhase::Lobby);
    B_Zuschauen->setVisible(Phase != TPhase::Lobby);
    if (Phase != TPhase::Lobby && FNewTableDialog)
        FNewTableDialog->close();
    B_Anmelden->setEnabled(Phase == TPhase::Login);
    T_Server->setEnabled(Phase == TPhase::Login);
    // No second HELLO or JOIN from a second click.
    // A spectator may join as a player.
    B_Join->setEnabled(Phase == TPhase::Connected || Phase == TPhase::Watching);
    T_Nickname->setEnabled(Phase == TPhase::Connected || Phase == TPhase::Watching || Phase == TPhase::Lobby);
    B_Zuschauen->setEnabled(Phase == TPhase::Connected);
    if (Phase == TPhase::Connected && T_Nickname->isVisible()) {
        // After a refused nickname: straight on to typing another.
        T_Nickname->setFocus();
        T_Nickname->selectAll();
    }
    if (!game) {
        W_Ergebnis->hide();
        W_Karte->hide();
    }
    if (Phase != TPhase::Joining && FPasswordDialog) {
        FPasswordDialog->OnCancelled = nullptr; // the session has moved on already
        FPasswordDialog->close();
    }
    // The session is ticked in every phase but this one. A timer already running is left alone
    // below, since start() would begin its interval anew.
    if (Phase == TPhase::Login) {
        Ti_Refresh->stop();
        M_Players->clear();
    } else if (!Ti_Refresh->isActive()) {
        Ti_Refresh->start();
    }
    if (table) {
        // Read before EnterGame, which shows the view. With the view already open EnterGame only
        // renews the course and returns, so the fitting and layout for a changed band are done
        // here.
        const bool shown = W_Spiel->isVisible();
        EnterGame();
        if (Phase == TPhase::Watching) {
            // Above the course, in a band of its own: the course stays free.
            P_Spielstart->move(8, 8);
            P_Spielstart->raise();
        }
        if (shown) {
            // Watching to playing: the band goes, and the window fits the hole again.
            FitHole();
            LayOutGame();
        }
        if (!Ti_Frame->isActive())
            StartFrames();
    } else if (reconnecting) {
        Ti_Frame->stop();
        W_Feld->SetCourse(nullptr);
        W_Feld->ShowFrame({}, {}, {});
        // Makes the first frame after the return treat its course as new and fit the window.
        // Otherwise a new bitmap that happened to lie at the old address would pass for the one
        // shown.
        FShownCourse = nullptr;
        W_Feld->setCursor(Qt::ArrowCursor);
    } else {
        Ti_Frame->stop();
        // Drops the last game's aim, which UpdateAim would otherwise hand to AimAt as the previous
        // one.
        FAim = {10.0, {0.0, 0.0}};
        W_Spiel->hide();
        W_Feld->SetCourse(nullptr);
        W_Feld->ShowFrame({}, {}, {});
        // The waiting room's strip below the form.
        const QSize area =
            Phase == TPhase::WaitingRoom ? ClientArea + QSize(0, WaitingStrip.height() + 4) : ClientArea;
        // Equal minimum and maximum mean the size is already fixed. So this acts on a window
        // coming from the game, which the user could resize, or on one fixed at another size, such
        // as when the waiting room's strip comes or goes.
        if (minimumSize() != maximumSize() || size() != area) {
            setMinimumSize(0, 0);
            setFixedSize(area);
        }
        W_Feld->setCursor(Qt::ArrowCursor);
    }
    update();
}

QString TForm1::Meldung(const std::string& Text) {
    return TSitzung::InLanguage(Text);
}

// Shrinks the course to the room beside the panel but does not enlarge it; an empty course counts
// as 600 x 400. With a panel of 200, a course of 1000 x 500 in a room of 1000 x 700 gets the scale
// min(1, 0.8, 1.4) = 0.8, which makes 800 + 200 by 400. The minimum is applied last, so the result
// can exceed Available. A room no wider than the panel, or of no height, leaves the scale at 1.
QSize TForm1::GameSize(QSize Course, QSize Available, int MinHeight) {
    if (Course.isEmpty())
        Course = {600, 400};
    const int side = TPunktetafel::PanelWidth;
    double scale = 1.0;
    if (Available.width() > side && Available.height() > 0)
        scale = std::min({1.0, double(Available.width() - side) / Course.width(),
                          double(Available.height()) / Course.height()});
    const QSize size(int(std::floor(Course.width() * scale)) + side,
                     int(std::floor(Course.height() * scale)));
    return size.expandedTo(MinimumGameSize.expandedTo({0, MinHeight}));
}

// Adds up the least height of the column beside the course: score rows, the chat at its smallest,
// the remaining widgets and the gaps between them. Hidden labels count too, so the minimum does
// not jump when one of them appears.
int TForm1::MinimumSideHeight() const {
    // Whatever else the column holds takes its usual height.
    const QLayout* column = W_Seite->layout();
    int height = (MinimumScoreRows + 1) * W_Punkte->RowHeight() + F_Chat->MinimumHeight();
    for (int i = 0; i < column->count(); ++i) {
        const QWidget* w = column->itemAt(i)->widget();
        if (w && w != W_Punkte && w != F_Chat)
            height += w->sizeHint().height();
    }
    return height + std::max(0, column->count() - 1) * column->spacing();
}

// The band for a spectator's login panel: 113 pixels of panel plus 8 above and 8 below make 129.
// In other phases the course starts at the top.
int TForm1::TopBand() const {
    return FSession->GetPhase() == TSitzung::TPhase::Watching ? P_Spielstart->height() + 16 : 0;
}

// An invalid size, when there is no screen, makes GameSize leave the course unscaled. A room given
// in the options is taken as it is, without the deduction for the frame.
QSize TForm1::Room() const {
    if (!FOptions.ScreenRoom.isEmpty())
        return FOptions.ScreenRoom;
    const QRect area = Area();
    // Room for the window's frame and title.
    return area.isNull() ? QSize() : area.size() - QSize(16, 48);
}

// From now on Room and FitHole measure against this rectangle instead of the screen, and the
// window moves to its top left corner at once.
void TForm1::KeepTo(QRect Area) {
    FArea = Area;
    CenterOnScreen();
}

QRect TForm1::Area() const {
    if (!FArea.isNull())
        return FArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// Reads width, height, left and top: "800x600+10+20" gives the rectangle at 10,20 that is 800 wide
// and 600 high. Negative offsets do not match; these and a zero width or height give a null
// rectangle, which Area treats as no restriction.
QRect TForm1::ParseArea(const QString& Text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})\\+(\\d{1,5})\\+(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(Text.trimmed());
    if (!m.hasMatch())
        return {};
    const QRect area(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                     m.captured(2).toInt());
    return area.width() > 0 && area.height() > 0 ? area : QRect();
}

void TForm1::EnterGame() {
    const TPuttpartie* game = FSession->Game();
    // Renewed even when the view is already open, because the game behind the pointer may be
    // another one after a reconnect.
    W_Feld->SetCourse(game ? &game->GetCourse() : nullptr);
    if (W_Spiel->isVisible())
        return;
    setMinimumSize(MinimumGameSize.expandedTo({0, MinimumSideHeight()}));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FShownCourse = game ? game->GetCourse().SharedBitmap().get() : nullptr;
    // An invalid size tells FitHole that nothing has been set by hand yet, so it fits the window
    // freely.
    FSizedTo = {};
    FitHole();
    // The size the user gave the window last time, for a course of this size.
    const QSize course = game ? Spielansicht::CourseSize(game->GetCourse()) : QSize();
    const QSettings settings(SettingsPath(), QSettings::IniFormat);
    if (settings.value(QStringLiteral("Fenster/Kurs")).toSize() == course && !course.isEmpty()) {
        // Raised to the minimum and then cut to the room, in case the screen is smaller than last
        // time. FSizedTo keeps what FitHole set, so a restored size that differs counts as the
        // user's own when the next hole comes.
        const QSize kept = settings.value(QStringLiteral("Fenster/Groesse")).toSize();
        if (kept.isValid())
            resize(kept.expandedTo(minimumSize()).boundedTo(Room().expandedTo(minimumSize())));
    }
    W_Spiel->show();
    // The resizes above came while W_Spiel was hidden, and resizeEvent lays out nothing then.
    LayOutGame();
}

// Fits the window to the present hole without undoing the user's choice. Say the last hole wanted
// 800 x 500 and the user made it 820 x 520: a hole wanting 780 x 500 changes nothing, one wanting
// 900 x 480 gives 900 x 520.
void TForm1::FitHole() {
    const TPuttpartie* game = FSession->Game();
    const QSize course = game ? Spielansicht::CourseSize(game->GetCourse()) : QSize();
    const QSize band(0, TopBand());
    // The band comes off the room before scaling and is added again afterwards. It also comes off
    // the minimum height, because the side column runs beside the band over the window's full
    // height.
    const QSize wanted = GameSize(course, Room() - band, MinimumSideHeight() - band.height()) + band;
    // A size the user set stays until a hole needs more room than the last one did.
    const bool byHand = FSizedTo.isValid() && size() != FSizedTo;
    const bool more = wanted.width() > FWanted.width() || wanted.height() > FWanted.height();
    // Kept even when the size stays, so the next hole is compared with this one.
    FWanted = wanted;
    if (byHand && !more)
        return;
    resize(byHand ? size().expandedTo(wanted) : wanted);
    // Reads back what the window really got: the minimum may have altered the request, and the
    // difference would later look like the user's doing.
    FSizedTo = size();
    // Grown from the login panel's place: back into its area where it ran out.
    const QRect area = Area();
    if (!area.isNull() && FOptions.ScreenRoom.isEmpty()) {
        const QRect frame = frameGeometry();
        // std::clamp needs its upper bound not to be below the lower one, hence the inner max. A
        // frame larger than the area ends up at the area's left or top edge.
        if (!area.contains(frame))
            move(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())),
                 std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
}

// Places the view's parts by hand for the present window size. resizeEvent calls it, and so does
// whoever changes the band or opens the view, since those need not change the size.
void TForm1::LayOutGame() {
    W_Spiel->setGeometry(rect());
    // The panel keeps its width (names stay readable); the window's minimum leaves the course the rest.
    const int side =
        std::min(TPunktetafel::PanelWidth, width() - (MinimumGameSize.width() - TPunktetafel::PanelWidth));
    const int band = TopBand();
    W_Feld->setGeometry(0, band, width() - side, height() - band);
    // The chat gives up room to the scores first, down to two lines.
    const int chatAtLeast = F_Chat->MinimumHeight();
    // What is left for the chat once the other parts have their least height. If the column needs
    // 400 and 70 of that is chat, the others take 330: a window 450 high leaves 120, and one 600
    // high would leave 270, which is cut to 170. The max keeps the bounds in order when a large
    // font makes two lines higher than that.
    const int chatRoom = height() - (MinimumSideHeight() - chatAtLeast);
    F_Chat->setFixedHeight(std::clamp(chatRoom, chatAtLeast, std::max(chatAtLeast, TChatfeld::UsualHeight)));
    W_Seite->setGeometry(width() - side, 0, side, height());
    W_Ergebnis->PlaceIn(W_Feld->size());
    W_Karte->PlaceIn(W_Feld->size());
}

void TForm1::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (W_Spiel->isVisible())
        LayOutGame();
    if (W_Wieder->isVisible())
        W_Wieder->Place();
}

QImage TForm1::BackBuffer() const {
    if (!ShowsTable() || !W_Spiel->isVisible())
        return {};
    return W_Feld->Picture();
}

void TForm1::B_AnmeldenClick() {
    // Set before Connect, because a phase reported during the call already puts the address in the
    // title.
    FAddress = T_Server->text().trimmed();
    FInvitedTable.clear(); // a typed address names no table
    FSession->Connect(T_Server->text().toStdString());
    // Still at the login phase means the attempt did not get under way; the address is then not
    // stored.
    if (FSession->GetPhase() != TSitzung::TPhase::Login) {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Anmeldung/Server"), T_Server->text());
        setWindowTitle(QStringLiteral("Puttpartie \u2014 %1").arg(FAddress));
    }
}

// Ignored unless the window is at the login phase. A target that cannot be parsed is reported and
// leaves the form as it was.
void TForm1::ConnectTo(const std::string& Target) {
    if (FSession->GetPhase() != TSitzung::TPhase::Login)
        return;
    const Ziel::TZiel ziel = Ziel::Parse(Target, FOptions.Port);
    if (!ziel.Error.empty()) {
        ShowMessage(Meldung(ziel.Error));
        return;
    }
    Open(ziel.Address, ziel.Table);
}

void TForm1::Open(const std::string& Address, const std::string& Table) {
    if (FSession->GetPhase() != TSitzung::TPhase::Login)
        return;
    T_Server->setText(QString::fromStdString(Address));
    B_AnmeldenClick();
    // After B_AnmeldenClick, which clears FInvitedTable; set earlier, the table would be lost.
    FInvitedTable = Table;
    FSelectInvited = true;
    FSession->InviteTo(Table);
    // Connecting has done its work by now, so the phase tells how it went. In the lobby this ends
    // here too, and OnTables selects the invited table when the list comes.
    if (FSession->GetPhase() != TSitzung::TPhase::Connected)
        return;
    // Only a name the user chose joins by itself; "Gast" waits for a real one.
    if (QSettings(SettingsPath(), QSettings::IniFormat).contains(QStringLiteral("Anmeldung/Spitzname")))
        B_JoinClick();
}

std::string TForm1::PlayedTable() const {
    // The default table needs no name in a link; a server without tables has none.
    const std::string table = FSession->TableName();
    return table == Protokoll::DefaultTable ? std::string() : table;
}

QString TForm1::InviteLink() const {
    if (FSession->GetPhase() == TSitzung::TPhase::Login)
        return {};
    const Anmeldung::TAddress address = Anmeldung::ParseAddress(FAddress.toStdString(), FOptions.Port);
    if (!address.Error.empty())
        return {};
    return QString::fromStdString(Einladung::MakeLink(address.Host, address.Port, PlayedTable()));
}

void TForm1::B_EinladenClick() {
    const QString link = InviteLink();
    if (link.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(link);
    B_Einladen->setToolTip(link);
    B_Einladen->setText(tr("Link kopiert"));
    // The button is the timer's context object, so the pending call is dropped if the button goes
    // first.
    QTimer::singleShot(2000, B_Einladen, [this] { B_Einladen->setText(tr("Einladen")); });
}

void TForm1::B_JoinClick() {
    if (FSession->GetPhase() != TSitzung::TPhase::Connected &&
        FSession->GetPhase() != TSitzung::TPhase::Watching)
        return;
    const Anmeldung::TNickname nickname = Anmeldung::ParseNickname(T_Nickname->text());
    if (!nickname.Error.empty()) {
        ShowMessage(Meldung(nickname.Error));
        return;
    }
    // Stored only after the name passed the rule. That the entry exists is what Open takes as the
    // sign of a name the user chose.
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Anmeldung/Spitzname"), T_Nickname->text());
    FSession->Join(nickname.Wire);
}

// Unlike B_JoinClick this does not store the name, so watching under the preset name does not make
// a later Open join by itself.
void TForm1::B_ZuschauenClick() {
    if (FSession->GetPhase() != TSitzung::TPhase::Connected)
        return;
    const Anmeldung::TNickname nickname = Anmeldung::ParseNickname(T_Nickname->text());
    if (!nickname.Error.empty()) {
        ShowMessage(Meldung(nickname.Error));
        return;
    }
    FSession->Watch(nickname.Wire);
}

void TForm1::B_StartClick() {
    // The course may appear under the pointer after this click. If it was the first half of a
    // double click, the second half lands on the course, and ViewPress drops it because no press
    // has been seen there.
    FSawPress = false;
    FSession->Start();
}

void TForm1::B_NaechsteRundeClick() {
    FSawPress = false;
    FSession->NextRound();
}

void TForm1::ShowZuletzt() {
    std::vector<TServerliste::TZeile> rows;
    for (const TZuletzt::TEintrag& e : FZuletzt->Entries()) {
        // PhaseChanged notes the time in UTC; it is shown in the user's own zone and format.
        const QString when = QLocale().toString(e.When.toLocalTime(), QLocale::ShortFormat);
        const QString where = e.Table.isEmpty() ? e.Address : e.Address + QStringLiteral(" / ") + e.Table;
        rows.push_back({where, tr("Zuletzt gespielt: %1").arg(when)});
    }
    W_Zuletzt->SetRows(rows);
}

// Takes the phase as an argument, so that PhaseChanged can name the one just reported. At a table
// the table comes first, then the address; in the lobby the address stands alone.
QString TForm1::Title(TSitzung::TPhase Phase) const {
    if (Phase == TSitzung::TPhase::Login || FAddress.isEmpty())
        return QStringLiteral("Puttpartie");
    const QString table = QString::fromStdString(FSession->TableName());
    // The table once the player is at one; the lobby is the server's.
    if (table.isEmpty() || Phase == TSitzung::TPhase::Lobby)
        return QStringLiteral("Puttpartie \u2014 %1").arg(FAddress);
    return QStringLiteral("Puttpartie \u2014 %1 \u2014 %2").arg(table, FAddress);
}

void TForm1::LobbyEnter(const std::string& Table, bool Watch) {
    const Anmeldung::TNickname nickname = Anmeldung::ParseNickname(T_Nickname->text());
    if (!nickname.Error.empty()) {
        ShowMessage(Meldung(nickname.Error));
        return;
    }
    QSettings(SettingsPath(), QSettings::IniFormat)
        .setValue(QStringLiteral("Anmeldung/Spitzname"), T_Nickname->text());
    FSession->EnterTable(Table, nickname.Wire, Watch);
}

// Takes the name from the box in the lobby and from the game at a table. A name that breaks the
// rule is no error here: it is replaced by an empty one, and the question is still asked.
void TForm1::B_BestenlisteClick() {
    std::string nickname;
    if (FSession->GetPhase() == TSitzung::TPhase::Lobby) {
        const Anmeldung::TNickname given = Anmeldung::ParseNickname(T_Nickname->text());
        nickname = given.Error.empty() ? given.Wire : std::string();
    } else if (const TPuttpartie* game = FSession->Game()) {
        nickname = game->GetNickname();
    }
    // DrawFrameAt asks for the board as well, to find a personal best. This flag lets BoardRead
    // tell a click from that, so that only a click opens the dialog; it is set before asking, in
    // case the answer comes at once.
    FBoardWanted = true;
    FBoardNickname = nickname;
    FSession->AskBoard(nickname); // already asked: its answer opens the dialog
}

// Uses an answer twice: first to mark the card on show if the round just finished is among the
// player's best, then to fill the dialog if the user asked for it. The day is taken in UTC and
// written in ISO form for the comparison.
void TForm1::BoardRead() {
    if (!FBestOwn.empty() && W_Karte->isVisible() &&
        IsPersonalBest(FSession->OwnBest(), FBestTotal,
                       QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toStdString()))
        W_Karte->MarkPersonalBest();
    if (!std::exchange(FBoardWanted, false))
        return;
    // A dialog still open is filled again and raised instead of a second one appearing.
    if (!FBoardDialog) {
        FBoardDialog = new TBestenlistenfenster(this);
        FBoardDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    FBoardDialog->Show(FSession->BoardRounds(), FSession->OwnBest(), FBoardNickname,
                       FSession->BoardUnknown());
    FBoardDialog->show();
    FBoardDialog->raise();
}

void TForm1::LobbyCreate() {
    delete FNewTableDialog;
    auto* dialog = new TNeuerTischDialog(FSession->CourseSets(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->OnGiven = [this](const std::string& Name, const std::string& Set, const std::string& Password) {
        // Read when the dialog is confirmed, so the name is the one in the box at that moment.
        const Anmeldung::TNickname nickname = Anmeldung::ParseNickname(T_Nickname->text());
        if (!nickname.Error.empty()) {
            ShowMessage(Meldung(nickname.Error));
            return;
        }
        FSession->CreateTable(Name, Set, Password, nickname.Wire);
    };
    FNewTableDialog = dialog;
    dialog->open();
}

// Called on each tick while the waiting room shows. Holes count from 1 and Pars from 0, so hole 3
// reads Pars[2]; a card must therefore name a hole between 1 and the number of its pars. Without a
// card of several holes, the size of a loaded course is shown instead.
void TForm1::ShowWaitingInfo() {
    const TPuttpartie* game = FSession->Game();
    QString text;
    if (game && game->GetCard() && game->GetCard()->Holes > 1) {
        const TKarte& card = *game->GetCard();
        text = tr("%1 Bahnen, Par %2; Bahn %3: Par %4")
                   .arg(card.Holes)
                   .arg(card.ParTotal())
                   .arg(card.Hole)
                   .arg(card.Pars[std::size_t(card.Hole - 1)]);
    } else if (game && game->GetCourseLoaded()) {
        const QSize size = Spielansicht::CourseSize(game->GetCourse());
        text = tr("Eine Bahn, %1 \u00D7 %2 Pixel").arg(size.width()).arg(size.height());
    }
    if (L_Warteinfo->text() != text)
        L_Warteinfo->setText(text);
    if (game)
        W_WarteFortschritt->Follow(*game, size(),
                                   QRect(WaitingStrip.x(), WaitingStrip.y() + 22, WaitingStrip.width(), 18));
}

// Runs in the window's thread. The rows keep the order of Found(), which the list's handlers rely
// on when they turn a row back into a neighbour.
void TForm1::ShowNachbarn() {
    if (FNachbarn->Stand() == TNachbarn::TStand::NoResponder) {
        W_Nachbarn->SetEmptyText(
            tr("Kein mDNS-Responder (Avahi): Server im lokalen Netz werden nicht gesucht."));
        W_Nachbarn->SetRows({});
        return;
    }
    W_Nachbarn->SetEmptyText(tr("Kein Server gefunden"));
    std::vector<TServerliste::TZeile> rows;
    for (const TNachbarn::TNachbar& n : FNachbarn->Found()) {
        QString text = tr("%1 · %2 Spieler").arg(QString::fromStdString(n.Name)).arg(n.Players);
        if (n.Private)
            text += QStringLiteral(" · ") + tr("mit Passwort");
        rows.push_back({text, QString::fromStdString(Ziel::Parse(n.Host, n.Port).Address)});
    }
    W_Nachbarn->SetRows(rows);
}

void TForm1::ShowRoomNames() {
    QStringList names;
    for (const std::string& name : FSession->RoomNames())
        names << Protokoll::FromWire(name);
    const QString text = names.join('\n');
    // Setting the text would throw the cursor and scroll position back to the start, so an
    // unchanged list is left alone.
    if (M_Players->toPlainText() != text)
        M_Players->setPlainText(text);
}

TBallPos TForm1::OwnDrawnPos() const {
    return OwnIn(FSession->Table());
}

// Takes the own ball from the given snapshot, so the aim starts where that picture draws the ball.
// Without a valid own row it falls back to the game's own position, and without an own player to a
// default one.
TBallPos TForm1::OwnIn(const TTisch& Table) const {
    if (Table.Own < 0 || std::size_t(Table.Own) >= Table.Players.size())
        return FSession->Game() && FSession->Game()->HasOwnPlayer() ? FSession->Game()->GetOwnPos()
                                                                    : TBallPos{};
    return Table.Players[std::size_t(Table.Own)].Pos;
}

// Works out the aim from the ball at Own to the last known pointer, both in course coordinates. It
// is left as it was while the player may not shoot or the pointer has not yet been on the course.
void TForm1::UpdateAim(TBallPos Own) {
    if (!FSession->MayShoot())
        return;
    // The pointer may rest on the course since before the game began.
    if (!FHasPointer && W_Feld->underMouse()) {
        FPointer = W_Feld->Fit().ToCourse(W_Feld->mapFromGlobal(QCursor::pos()));
        FHasPointer = true;
    }
    if (!FHasPointer)
        return;
    FAim = Spielansicht::AimAt(Own, FPointer.X, FPointer.Y, FAim);
}

int TForm1::FramesPerScreenRefresh() {
    // PUTT_FRAMES_PER_REFRESH=1 or 2 chooses, for measuring what the second frame costs.
    const int asked = qEnvironmentVariableIntValue("PUTT_FRAMES_PER_REFRESH");
    // An unset or unreadable variable reads as 0 and so gives the default.
    return asked == 1 || asked == 2 ? asked : FramesPerRefresh;
}

void TForm1::StartFrames() {
    // Two frames a refresh of the screen the window is on (sane rates only):
    // a window cannot learn here when the screen shows its picture, and at
    // one a refresh a frame drawn just as the screen shows one would miss it
    // and the next refresh would show the ball two frames on.
    const QScreen* screen = this->screen();
    // No screen gives 0, which falls outside the accepted range and leads to DefaultFrameRate. At
    // 60 Hz and two frames a refresh the rate is 120, or about 8.33 ms a frame, provided
    // MaxFrameRate allows it.
    const double rate = screen ? screen->refreshRate() : 0.0;
    FFrames = TFrameTakt(1000.0 / std::min((rate >= 24.0 && rate <= 360.0 ? rate : DefaultFrameRate) *
                                               FramesPerScreenRefresh(),
                                           MaxFrameRate));
    FFrames.Start(double(FClock()));
    // The first frame comes from the event loop, after the phase change that started it is
    // complete.
    Ti_Frame->start(0);
}

void TForm1::NextFrame() {
    // The frame shows the time it was due, not when the timer woke: each
    // frame moves the balls by one refresh's way.
    DrawFrameAt(FFrames.Frame(double(FClock())));
    // The clock is read again, so that the wait takes account of the time the drawing took.
    Ti_Frame->start(FFrames.Wait(double(FClock())));
}

void TForm1::DrawFrame() {
    DrawFrameAt(double(FClock()));
}

// Brings all parts of the game view to the state at Now. The snapshot is moved into W_Feld at the
// end, so whatever reads it, the sounds included, has to come before that. Nothing is drawn
// without a game or outside the phases that show a table.
void TForm1::DrawFrameAt(double Now) {
    if (!FSession->Game() || !ShowsTable())
        return;
    // One picture of the table for the whole frame.
    TTisch table = FSession->TableAt(Now);
    // The ball moves under a still pointer: the aim follows it.
    const TBallPos own = OwnIn(table);
    UpdateAim(own);
    const bool aiming = table.MayShoot;
    const Qt::CursorShape shape = aiming ? Qt::CrossCursor : Qt::ArrowCursor;
    if (W_Feld->cursor().shape() != shape)
        W_Feld->setCursor(shape);
    const Spielansicht::TAimLine aim{aiming, own, FAim.Vector, FAim.Strength};
    const QString result = OwnResultText(table);
    W_Punkte->SetTable(table);
    const TPuttpartie& game = *FSession->Game();
    W_Fortschritt->Follow(game, W_Feld->size());
    // The next hole's course replaces the last one's pixels, and the window fits it.
    if (game.GetCourse().SharedBitmap().get() != FShownCourse) {
        // The bitmap's address identifies the hole on show. It is noted here so that the window is
        // fitted once for each new course and not on every frame.
        FShownCourse = game.GetCourse().SharedBitmap().get();
        W_Feld->SetCourse(&game.GetCourse());
        FitHole();
    }
    const int watching = game.GetSpectatorCount();
    const QString watchers = watching == 1  ? tr("1 Zuschauer")
                             : watching > 1 ? tr("%1 Zuschauer", "more than one").arg(watching)
                                            : QString();
    // Compared first, as this runs on every frame and the label seldom changes.
    if (L_Zuschauer->text() != watchers) {
        L_Zuschauer->setText(watchers);
        L_Zuschauer->setVisible(!watchers.isEmpty());
    }
    const std::optional<TKarte>& card = game.GetCard();
    const QString caption = card ? HoleCaption(*card) : QString();
    L_Bahn->setText(caption);
    L_Bahn->setVisible(!caption.isEmpty());
    // After a round on several holes the scorecard shows, after a single hole the plain result
    // table, and during play neither. Each branch hides the board it does not use, so the two
    // never stand over each other.
    if (table.RoundOver && card && card->Holes > 1) {
        W_Ergebnis->hide();
        std::vector<std::string> lifted;
        for (std::size_t i = 0; i < table.Players.size(); ++i)
            if (table.IsLifted(i))
                lifted.push_back(table.Players[i].Name);
        W_Karte->SetCard(*card, game.GetNickname(), lifted);
        // Asks for the board once after the last hole. FBestOwn is filled only when AskBoard
        // accepts, so a refused question is tried again on the next frame. FBestTotal keeps the
        // strokes that BoardRead looks for. The card of an earlier hole empties FBestOwn again,
        // ready for the next time through.
        if (card->LastHole() && FBestOwn.empty()) {
            // The final standings: is the own round a personal best?
            for (const TKarte::TZeile& r : card->Rows)
                if (r.Name == game.GetNickname() && FSession->AskBoard(r.Name)) {
                    FBestOwn = r.Name;
                    FBestTotal = r.Total();
                }
        } else if (!card->LastHole()) {
            FBestOwn.clear();
        }
        if (!W_Karte->isVisible()) {
            W_Karte->PlaceIn(W_Feld->size());
            W_Karte->show();
            W_Karte->raise();
        }
    } else if (table.RoundOver) {
        W_Karte->hide();
        W_Ergebnis->SetResult(table, result);
        if (!W_Ergebnis->isVisible()) {
            W_Ergebnis->PlaceIn(W_Feld->size());
            W_Ergebnis->show();
            W_Ergebnis->raise();
        }
    } else {
        W_Ergebnis->hide();
        W_Karte->hide();
    }
    FLastSounds = FKlangfolge.Next(table, FClock());
    for (const TKlang k : FLastSounds)
        FKlaenge->Play(k);
    // The own result stands in the table once that shows.
    W_Feld->ShowFrame(std::move(table), aim,
                      W_Ergebnis->isVisible() || W_Karte->isVisible() ? QString() : result);
}

// A lifted ball is tested before a holed one. An empty text means the player has no result on this
// hole yet. One stroke has its own wording because the German noun changes.
QString TForm1::OwnResultText(const TTisch& Table) {
    if (Table.OwnLiftedStrokes) {
        const int written = *Table.OwnLiftedStrokes;
        return written == 1 ? tr("Aufgenommen nach 1 Schlag")
                            : tr("Aufgenommen nach %1 Schlägen").arg(written);
    }
    if (!Table.OwnHoledStrokes)
        return {};
    const int strokes = *Table.OwnHoledStrokes;
    return strokes == 1 ? tr("Eingelocht mit 1 Schlag!") : tr("Eingelocht mit %1 Schlägen!").arg(strokes);
}

void TForm1::FormMouseMove(double X, double Y) {
    FPointer = {X, Y};
    FHasPointer = true;
    UpdateAim(OwnDrawnPos());
}

void TForm1::FormMouseDown() {
    if (!FSession->MayShoot())
        return;
    // Aims anew, since the ball may have moved after the last pointer event; the shot then starts
    // from where the ball is drawn now.
    UpdateAim(OwnDrawnPos());
    // A shot of length 0 would never come back to the player.
    if (FAim.Vector.X == 0.0 && FAim.Vector.Y == 0.0)
        return;
    // The sound plays only for a shot the session accepted.
    if (FSession->Shoot(FAim.Vector))
        FKlaenge->Play(TKlang::Putt);
}

void TForm1::closeEvent(QCloseEvent* Event) {
    // The size is saved while the game is still there, as Leave may end it and its course size is
    // stored too. The timers stop before Leave, so no tick or frame follows for a session that is
    // over.
    SaveGameSize();
    Ti_Refresh->stop();
    Ti_Frame->stop();
    FSession->Leave();
    QWidget::closeEvent(Event);
}

void TForm1::ViewPress(Qt::MouseButton Button, bool Double) {
    // The first half of this double click went elsewhere ("Spiel starten").
    if (Double && !FSawPress)
        return;
    // Stays set until B_Start or B_NaechsteRunde clears it. From then on a double click counts as
    // one more press, so two quick clicks on the course both reach FormMouseDown. Other buttons
    // set it too, but only the left one shoots.
    FSawPress = true;
    if (Button == Qt::LeftButton)
        FormMouseDown();
}
