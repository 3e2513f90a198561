#include "U_Gui_Client.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The form's outer size and what the window frame takes of it.
constexpr int OuterWidth = 288;
constexpr int OuterHeight = 404;
constexpr int FrameWidth = 8;
constexpr int FrameHeight = 34;
constexpr int ClientWidth = OuterWidth - FrameWidth;
constexpr int ClientHeight = OuterHeight - FrameHeight;

constexpr int MinRefreshMs = 20;
constexpr int RefreshSpreadMs = 20; // 20 to 39 ms, so clients do not tick in step
// Strokes are re-read when older than this, so the list is never more than a second behind.
constexpr qint64 ShotsMaxAgeMs = 900;

bool IsFinal(int State) {
    return State == TPuttpartie::StHelloRefused || State == TPuttpartie::StJoinRefused ||
           State == TPuttpartie::StGameRunning;
}

bool IsDown(TClient::TLink Link) { return Link == TClient::TLink::Failed || Link == TClient::TLink::Lost; }

QString FromLatin1(const std::string& Text) { return QString::fromLatin1(Text.data(), qsizetype(Text.size())); }

} // namespace

TForm1::TForm1(QWidget* Parent) : TForm1(TOptions{}, Parent) {}

TForm1::TForm1(const TOptions& Options, QWidget* Parent) : QWidget(Parent), FOptions(Options) {
    ShowMessage = [this](const QString& Message) {
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), Message, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open(); // never a nested event loop: a socket event may be what called us
    };
    BuildControls();
    FormCreate();
}

TForm1::~TForm1() {
    FClosing = true;
    if (FClient) {
        FClient->OnError = nullptr;
        FClient->OnLinkChanged = nullptr;
    }
}

void TForm1::BuildControls() {
    setWindowTitle("Form1");
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setMouseTracking(true);

    P_Spielstart = new QFrame(this);
    P_Spielstart->setGeometry(8, 8, 257, 81);
    P_Spielstart->setFrameStyle(QFrame::Panel | QFrame::Raised);
    B_Anmelden = new QPushButton("Anmelden", P_Spielstart);
    B_Anmelden->setGeometry(16, 8, 75, 25);
    T_Server = new QLineEdit("127.0.0.1", P_Spielstart);
    T_Server->setGeometry(104, 8, 121, 21);
    B_Join = new QPushButton("Join", P_Spielstart);
    B_Join->setGeometry(16, 40, 75, 25);
    T_Nickname = new QLineEdit("Gast", P_Spielstart);
    T_Nickname->setGeometry(104, 40, 121, 21);

    P_Warten = new QFrame(this);
    P_Warten->setGeometry(8, 96, 257, 241);
    P_Warten->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel("Bisher eingeloggt:", P_Warten);
    // A label grows to its caption, as on the form it came from.
    const QFontMetrics metrics(font);
    Label1->setGeometry(16, 8, std::max(84, metrics.horizontalAdvance(Label1->text())),
                        std::max(13, metrics.height()));
    M_Players = new QPlainTextEdit(P_Warten);
    M_Players->setGeometry(8, 24, 225, 161);
    B_Start = new QPushButton("Spiel starten", P_Warten);
    B_Start->setGeometry(80, 200, 97, 33);

    Ti_Refresh = new QTimer(this);
    Ti_Refresh->setInterval(400);

    setTabOrder(B_Anmelden, T_Server);
    setTabOrder(T_Server, T_Nickname);
    setTabOrder(T_Nickname, B_Join);
    setTabOrder(B_Join, B_Start);
    setTabOrder(B_Start, M_Players);

    connect(B_Anmelden, &QPushButton::clicked, this, &TForm1::B_AnmeldenClick);
    connect(B_Join, &QPushButton::clicked, this, &TForm1::B_JoinClick);
    connect(B_Start, &QPushButton::clicked, this, &TForm1::B_StartClick);
    connect(Ti_Refresh, &QTimer::timeout, this, &TForm1::Ti_RefreshTimer);
}

void TForm1::FormCreate() {
    FAim = {10.0, {0.0, 0.0}};
    FBackBuffer = QImage();
    SetPhase(TPhase::Start);
    CenterOnScreen();
}

void TForm1::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint centre = screen->availableGeometry().center();
    move(centre.x() - OuterWidth / 2, centre.y() - OuterHeight / 2);
}

void TForm1::SetPhase(TPhase Phase) {
    const bool start = Phase == TPhase::Start;
    const bool connected = Phase == TPhase::Connected;
    const bool waiting = Phase == TPhase::WaitingRoom;
    FInGame = Phase == TPhase::Game;

    P_Spielstart->setVisible(!FInGame);
    P_Warten->setVisible(waiting);
    B_Anmelden->setEnabled(start);
    T_Server->setEnabled(start);
    B_Join->setEnabled(connected);
    T_Nickname->setEnabled(connected);
    if (!FInGame) {
        FBackBuffer = QImage();
        setFixedSize(ClientWidth, ClientHeight);
        setCursor(Qt::ArrowCursor);
    }
    if (start)
        M_Players->clear();
    update();
}

void TForm1::B_AnmeldenClick() {
    if (FClient || FClosing)
        return;
    const std::string host = T_Server->text().trimmed().toStdString();
    if (host.empty()) {
        ShowMessage("Bitte die Adresse des Servers eingeben.");
        return;
    }
    try {
        FClient = std::make_unique<TPuttpartie>(host, FOptions.Port);
    } catch (const std::exception& e) {
        ShowMessage(QString("Die Verbindung zum Server kann nicht aufgebaut werden: %1").arg(e.what()));
        return;
    }
    FClient->SetCourseFallbackDir(FOptions.CourseFallbackDir);
    FClient->OnError = [this](const std::string& Message) { ReportError(Message); };
    // Never act inside the connection's own event: the client may be freed.
    FClient->OnLinkChanged = [this] { QMetaObject::invokeMethod(this, [this] { CheckLink(); }, Qt::QueuedConnection); };
    FShownErrors.clear();
    FStartPending = false;
    FReloadNames = false;
    FShotsAge.invalidate();
    SetPhase(TPhase::Connected);
    QMetaObject::invokeMethod(this, [this] { CheckLink(); }, Qt::QueuedConnection);
}

void TForm1::B_JoinClick() {
    if (!FClient || FClosing || FWaitDepth > 0)
        return;
    const QString nickname = T_Nickname->text();
    if (nickname.isEmpty()) {
        ShowMessage("Bitte einen Spitznamen eingeben.");
        return;
    }
    if (nickname.contains(' ')) {
        ShowMessage("Der Spitzname darf keine Leerzeichen enthalten.");
        return;
    }
    // A line break would put a second request on the wire.
    for (const QChar c : nickname)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            ShowMessage("Der Spitzname darf keine Steuerzeichen enthalten.");
            return;
        }
    if (nickname == QLatin1String(Protokoll::FreeName.data(), qsizetype(Protokoll::FreeName.size()))) {
        ShowMessage("Der Spitzname \"---\" ist nicht erlaubt.");
        return;
    }

    // No second HELLO or JOIN from a second click.
    B_Join->setEnabled(false);
    T_Nickname->setEnabled(false);
    // A request sent before the connection stands would be dropped.
    if (Wait([this] { return FClient->IsConnected(); }) != TWaitEnd::Reached)
        return;
    if (FClient->GetState() == TPuttpartie::StInitial) {
        FClient->SendHello();
        if (WaitForState({TPuttpartie::StGreeted}) != TWaitEnd::Reached)
            return;
    }
    FClient->SendJoin(nickname.toLatin1().toStdString());
    if (WaitForState({TPuttpartie::StWaiting}) != TWaitEnd::Reached)
        return;

    SetPhase(TPhase::WaitingRoom);
    Ti_Refresh->setInterval(MinRefreshMs + int(QRandomGenerator::global()->bounded(RefreshSpreadMs)));
    FPolling = true;
    Ti_Refresh->start();
}

void TForm1::B_StartClick() {
    if (!FClient || FClosing || FInGame || FStartPending)
        return;
    if (FWaitDepth > 0) {
        // The waiting room's request is outstanding (state 5): START would be
        // dropped, so it goes out from the tick as soon as that reply is in.
        FStartPending = true;
        P_Warten->hide();
        P_Spielstart->hide();
        return;
    }
    StartGame();
}

void TForm1::StartGame() {
    FStartPending = false;
    SetPhase(TPhase::Game);
    if (FClient->GetState() != TPuttpartie::StWaiting)
        return;
    FClient->SendStart();
    if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
        return;
    ReadNamesAndColors();
}

void TForm1::EnterGame() {
    FStartPending = false;
    SetPhase(TPhase::Game);
    ReadNamesAndColors();
}

bool TForm1::ReadNamesAndColors() {
    FClient->RequestPlayers();
    if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
        return false;
    FNameCount = FClient->GetPlayerCount();
    FClient->RequestColors();
    if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
        return false;
    FReloadNames = false;
    return true;
}

void TForm1::Ti_RefreshTimer() {
    // The timer is off during waits; a tick already queued when one began waits its turn.
    if (!FClient || FClosing || FWaitDepth > 0)
        return;
    if (FClient->GetState() == TPuttpartie::StWaiting)
        TickWaitingRoom();
    if (FClient && FInGame && FClient->GetState() == TPuttpartie::StGame)
        DrawGame();
}

void TForm1::TickWaitingRoom() {
    FClient->RequestIsStarted();
    if (WaitForState({TPuttpartie::StWaiting, TPuttpartie::StGame}) != TWaitEnd::Reached)
        return;
    if (FClient->GetState() == TPuttpartie::StGame) {
        EnterGame();
        return;
    }
    if (FStartPending) {
        StartGame();
        return;
    }
    FClient->RequestPlayers();
    if (WaitForState({TPuttpartie::StWaiting}) != TWaitEnd::Reached)
        return;
    QStringList names;
    for (int i = 1; i <= std::min(FClient->GetPlayerCount(), TPuttpartie::MaxPlayers); ++i) {
        const std::string name = FClient->GetPlayer(i).Name;
        if (name != Protokoll::FreeName)
            names << FromLatin1(name);
    }
    const QString text = names.join('\n');
    if (M_Players->toPlainText() != text)
        M_Players->setPlainText(text);
    if (FStartPending)
        StartGame();
}

void TForm1::DrawGame() {
    if (!FClient || FClosing || FClient->GetState() != TPuttpartie::StGame)
        return;
    // A player left or came: pair every ball with its own name and colour again.
    if (FReloadNames && !ReadNamesAndColors())
        return;
    FClient->RequestCanShoot();
    if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
        return;
    FClient->RequestPositions();
    if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
        return;
    FBallCount = std::min(FClient->GetPlayerCount(), TPuttpartie::MaxPlayers);
    if (FBallCount != FNameCount)
        FReloadNames = true;
    if (!FShotsAge.isValid() || FShotsAge.elapsed() >= ShotsMaxAgeMs) {
        FClient->RequestShots();
        if (WaitForState({TPuttpartie::StGame}) != TWaitEnd::Reached)
            return;
        FShotsAge.start();
    }

    std::vector<TPuttpartie::TPlayer> players;
    players.reserve(std::size_t(FBallCount));
    for (int i = 1; i <= FBallCount; ++i)
        players.push_back(FClient->GetPlayer(i));
    // Without an own entry there is no ball to aim from.
    const bool aiming = FClient->GetCanShoot() && FClient->HasOwnPlayer();
    const Qt::CursorShape shape = aiming ? Qt::CrossCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    const Spielansicht::TAimLine aim{aiming, FClient->GetOwnPos(), FAim.Vector};
    Spielansicht::RenderGame(FBackBuffer, FClient->GetCourse(), players, aim, font(), FSprites);
    if (!FBackBuffer.isNull() && size() != FBackBuffer.size())
        setFixedSize(FBackBuffer.size());
    update();
}

void TForm1::FormMouseMove(double X, double Y) {
    if (!FClient || FClosing || !FClient->GetCanShoot() || !FClient->HasOwnPlayer())
        return;
    FAim = Spielansicht::AimAt(FClient->GetOwnPos(), X, Y, FAim);
}

void TForm1::FormMouseDown() {
    // A click during a wait would find a request outstanding and send nothing.
    if (!FClient || FClosing || FWaitDepth > 0 || FClient->GetState() != TPuttpartie::StGame)
        return;
    if (!FClient->GetCanShoot() || !FClient->HasOwnPlayer())
        return;
    // A shot of length 0 would never come back to the player.
    if (FAim.Vector.X == 0.0 && FAim.Vector.Y == 0.0)
        return;
    if (!(FAim.Strength > Spielansicht::ShotThreshold))
        return;
    FClient->SendShot(FAim.Vector);
    WaitForState({TPuttpartie::StGame});
}

TForm1::TWaitEnd TForm1::WaitForState(std::initializer_list<int> States) {
    return Wait([this, States] {
        return std::find(States.begin(), States.end(), FClient->GetState()) != States.end();
    });
}

TForm1::TWaitEnd TForm1::Wait(const std::function<bool()>& Done) {
    Ti_Refresh->stop();
    ++FWaitDepth;
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop for the time-out when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);

    TWaitEnd end;
    for (;;) {
        if (FClosing || !FClient) {
            end = TWaitEnd::Gone;
            break;
        }
        if (Done()) {
            end = TWaitEnd::Reached;
            break;
        }
        if (IsFinal(FClient->GetState())) {
            end = TWaitEnd::Refused;
            break;
        }
        if (IsDown(FClient->GetLink())) {
            end = TWaitEnd::LinkDown;
            break;
        }
        const qint64 left = FOptions.ReplyTimeoutMs - clock.elapsed();
        if (left <= 0) {
            end = TWaitEnd::TimedOut;
            break;
        }
        // Without another event the loop would sleep past the time-out.
        if (!wake.isActive())
            wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    --FWaitDepth;

    switch (end) {
    case TWaitEnd::Refused:
        GiveUp(RefusalMessage());
        break;
    case TWaitEnd::LinkDown:
        GiveUp(LinkMessage());
        break;
    case TWaitEnd::TimedOut:
        GiveUp(QString("Der Server hat nicht innerhalb von %1 Sekunden geantwortet, die Verbindung wurde getrennt.")
                   .arg(FOptions.ReplyTimeoutMs / 1000.0));
        break;
    case TWaitEnd::Reached:
    case TWaitEnd::Gone:
        break;
    }
    if (FWaitDepth == 0 && FPolling && !FClosing)
        Ti_Refresh->start();
    return end;
}

void TForm1::GiveUp(const QString& Message) {
    FPolling = false;
    FStartPending = false;
    Ti_Refresh->stop();
    ReleaseClient(true);
    SetPhase(TPhase::Start);
    ShowMessage(Message);
}

void TForm1::ReleaseClient(bool Tell) {
    if (!FClient)
        return;
    // Nothing the client reports while it goes may reach the window.
    FClient->OnError = nullptr;
    FClient->OnLinkChanged = nullptr;
    if (Tell)
        FClient->Disconnect("Verbindung vom Spieler getrennt.");
    FClient.reset();
}

void TForm1::CheckLink() {
    // A wait notices the link itself and tells the user once.
    if (FClosing || !FClient || FWaitDepth > 0)
        return;
    if (IsDown(FClient->GetLink()))
        GiveUp(LinkMessage());
}

void TForm1::ReportError(const std::string& Message) {
    // The same fault comes back on every tick; the user hears of it once.
    if (!FShownErrors.insert(Message).second)
        return;
    ShowMessage(QString::fromStdString(Message));
}

QString TForm1::RefusalMessage() const {
    switch (FClient->GetState()) {
    case TPuttpartie::StHelloRefused:
        if (FClient->GetServerVersion().empty())
            return "Der Server hat die Begr\u00fc\u00dfung abgelehnt.";
        return QString("Der Server spricht eine andere Protokollversion (%1).")
            .arg(FromLatin1(FClient->GetServerVersion()));
    case TPuttpartie::StJoinRefused:
        return QString("Der Server hat den Spitznamen abgelehnt: %1.").arg(FromLatin1(FClient->GetRefusal()));
    default:
        return "Das Spiel l\u00e4uft bereits, ein Mitspielen ist nicht mehr m\u00f6glich.";
    }
}

QString TForm1::LinkMessage() const {
    const QString reason = QString::fromStdString(FClient->GetLinkMessage());
    const bool failed = FClient->GetLink() == TClient::TLink::Failed;
    if (reason.isEmpty())
        return failed ? "Der Server ist nicht erreichbar." : "Die Verbindung zum Server ist abgebrochen.";
    return (failed ? QString("Der Server ist nicht erreichbar: %1") : QString("Die Verbindung zum Server ist abgebrochen: %1"))
        .arg(reason);
}

void TForm1::closeEvent(QCloseEvent* Event) {
    FClosing = true;
    FPolling = false;
    Ti_Refresh->stop();
    ReleaseClient(false); // a wait that is still running sees FClosing first
    QWidget::closeEvent(Event);
}

void TForm1::paintEvent(QPaintEvent* Event) {
    if (!FInGame || FBackBuffer.isNull()) {
        QWidget::paintEvent(Event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, FBackBuffer);
}

void TForm1::mouseMoveEvent(QMouseEvent* Event) {
    const QPointF at = Event->position();
    FormMouseMove(std::floor(at.x()), std::floor(at.y()));
    QWidget::mouseMoveEvent(Event);
}

void TForm1::mousePressEvent(QMouseEvent* Event) {
    FormMouseDown();
    QWidget::mousePressEvent(Event);
}
