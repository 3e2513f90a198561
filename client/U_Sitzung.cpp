/*
 * Runs a player's session with a server: connecting, greeting, choosing a table, joining or
 * watching, asking for news or taking pushes, and coming back after a loss. Open builds the client
 * in FGame and hooks up its callbacks; their handlers turn news into phase changes, and Proceed
 * picks the next request from the phase, the client's state and the flags in FConn. FConn belongs
 * to one connection and is reset with each new one, while passwords, tokens and loss times outlive
 * it. OnTick has to be called regularly, since it destroys retired clients, watches time limits,
 * starts reconnect attempts and sends the polls. Handlers can retire or replace FGame, so code
 * that goes on after one tests the pointer again.
 */
#include "U_Sitzung.h"

#include "U_Anmeldung.h"
#include "U_Text.h"
#include "U_Zahlen.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using P = TPuttpartie;
using TRequest = TPuttpartie::TRequest;

namespace {

bool IsDown(TClient::TLink Link) {
    return Link == TClient::TLink::Failed || Link == TClient::TLink::Lost;
}

} // namespace

// translate() hands back its source text when the catalogue has no entry, so an unchanged result
// means the message was not found whole. It is then tried by its beginning: the fixed part is
// translated and the detail after it is attached as it came.
QString TSitzung::InLanguage(const std::string& Text) {
    const QString whole = QCoreApplication::translate("Meldung", Text.c_str());
    if (whole != QString::fromStdString(Text))
        return whole;
    // Messages made of a fixed beginning and a detail from elsewhere.
    static const char* const Beginnings[] = {
        QT_TRANSLATE_NOOP("Meldung", "Der Server ist nicht erreichbar: "),
        QT_TRANSLATE_NOOP("Meldung", "Die Verbindung zum Server ist abgebrochen: "),
        QT_TRANSLATE_NOOP("Meldung", "Die Verbindung zum Server kann nicht aufgebaut werden: "),
        QT_TRANSLATE_NOOP("Meldung", "Der Server hat die Anmeldung abgelehnt: "),
        QT_TRANSLATE_NOOP("Meldung", "Der Server hat den Tisch abgelehnt: "),
        QT_TRANSLATE_NOOP("Meldung", "Unlesbare Antwort des Servers: "),
        QT_TRANSLATE_NOOP("Meldung", "Unerwartete Antwort des Servers: "),
    };
    // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
    for (const char* beginning : Beginnings)
        if (Text.rfind(beginning, 0) == 0)
            return QCoreApplication::translate("Meldung", beginning) +
                   QString::fromStdString(Text.substr(std::strlen(beginning)));
    return whole;
}

// Both translation hooks are set on the classes rather than on an object, and they capture
// nothing, so they do not depend on this session staying alive.
TSitzung::TSitzung(const TOptions& Options, TFactory Factory, TClock Clock)
    : FOptions(Options), FFactory(std::move(Factory)), FClock(std::move(Clock)) {
    // The connection's and the course loader's reasons in the window's language
    // (German without a translator).
    TClient::SetTranslate(
        [](const char* German) { return QCoreApplication::translate("Netz", German).toStdString(); });
    TCourseError::SetTranslate(
        [](const char* German) { return QCoreApplication::translate("Kurs", German).toStdString(); });
}

// Leave takes the callbacks off the client before the members go, so its destruction cannot call
// into a session that is half gone.
TSitzung::~TSitzung() {
    Leave();
}

// The two clean-ups stand before the test for an unchanged phase, so they also run when the phase
// is set to what it already is. OnPhase is called last and sees FPhase already changed.
void TSitzung::SetPhase(TPhase Phase) {
    if (Phase != TPhase::Reconnecting)
        FRetry.Stop(); // joined again, refused, or given up
    if (Phase != TPhase::Joining)
        FFollowedFrom.reset(); // at the table, or at the target's lobby: a press from there is a new one
    if (FPhase == Phase)
        return;
    FPhase = Phase;
    if (OnPhase)
        OnPhase(Phase);
}

bool TSitzung::MayShoot() const {
    return FGame && FPhase == TPhase::Game && FGame->GetState() == P::StGame && FGame->GetCanShoot() &&
           FGame->HasOwnPlayer();
}

// Each entry of TickEnds is the client's count of sent requests after one poll. Replies come in
// order, so a poll is done once the answered count reaches its entry. With ends 4 and 7 and 5
// answers, one poll is still on its way.
int TSitzung::TicksInFlight() const {
    if (!FGame)
        return 0;
    const std::uint64_t answered = FGame->GetAnsweredCount();
    return int(std::count_if(FConn.TickEnds.begin(), FConn.TickEnds.end(),
                             [answered](std::uint64_t End) { return End > answered; }));
}

// Valid only at the login with no client standing. An address that cannot be read is reported and
// leaves host, port and table as they were.
void TSitzung::Connect(const std::string& Address) {
    if (FGame || FPhase != TPhase::Login)
        return;
    const Anmeldung::TAddress address = Anmeldung::ParseAddress(Address, FOptions.Port);
    if (!address.Error.empty()) {
        if (OnMessage)
            OnMessage(address.Error);
        return;
    }
    FWatch = false;
    Aim(address.Host, address.Port, std::string(Protokoll::DefaultTable));
    Open();
}

// Clearing FTableServer and FNewTable matters as much as the new target: left over from an earlier
// choice, they would make Proceed ask the new server for a table elsewhere or for a creation.
void TSitzung::Aim(const std::string& Host, std::uint16_t Port, const std::string& Table) {
    FHost = Host;
    FPort = Port;
    FTable = Table;
    FTableServer.clear();
    FNewTable.reset();
}

// Used for the first connection and for silent reopening, retries, redirects and returns to the
// lobby; the phase, not a parameter, tells Proceed how far to go afterwards. The closing
// LinkChanged may retire this very client or open another one, so nothing may follow it here.
void TSitzung::Open() {
    try {
        FGame = FFactory(FHost, FPort);
    } catch (const std::exception& e) {
        SetPhase(TPhase::Login);
        if (OnMessage)
            OnMessage(std::string("Die Verbindung zum Server kann nicht aufgebaut werden: ") + e.what());
        return;
    }
    // A factory that returns null ends at the login as a throwing one does, but without a message.
    if (!FGame) {
        SetPhase(TPhase::Login);
        return;
    }
    // Clock and course settings go in before LinkChanged, which can already send the first
    // request.
    FGame->SetClock(FClock);
    FGame->SetCourseFallbackDir(FOptions.CourseFallbackDir);
    FGame->SetCourseCacheDir(FOptions.CourseCacheDir);
    FGame->SetStreamCourses(FOptions.StreamCourses);
    FGame->SetAskShots(FOptions.RollBalls);
    // A server that sends what cannot be read or was not asked for gets no second chance.
    FGame->OnError = [this](const std::string& Message) { GiveUp(Message); };
    FGame->OnLinkChanged = [this] { LinkChanged(); };
    FGame->OnReply = [this](TRequest Answered) { Replied(Answered); };
    FGame->OnPushed = [this](int Code) { PushArrived(Code); };
    FGame->OnNotice = [this](TPuttpartie::TNotice Notice) { Noticed(Notice); };
    // The flags for what was asked, sent and read speak of the old connection. They must be gone
    // before Proceed looks at them, or it would skip steps on the new one.
    FConn = {};
    FBoardAsk = TBoardAsk::None;
    FVerlauf.Clear();
    FChat.clear();
    FChatAll.clear();
    FLobbyReadAt = FClock();
    // A phase such as Joining or Reconnecting is kept, and so the pending join goes through on the
    // new connection without another press.
    if (FPhase == TPhase::Login)
        SetPhase(TPhase::Connected);
    // A twin may already stand, a TCP client may already have failed.
    LinkChanged();
}

// Needs a client to be there and leaves FGame null. The old one sits in FRetired without callbacks
// until the next OnTick; callers that want to close it reach it there with FRetired.back().
void TSitzung::Retire() {
    FGame->OnError = nullptr;
    FGame->OnLinkChanged = nullptr;
    FGame->OnReply = nullptr;
    FGame->OnPushed = nullptr;
    FGame->OnNotice = nullptr;
    // This may run inside one of the client's own callbacks: it goes later.
    FRetired.push_back(std::move(FGame));
    // Just the bookkeeping of expected replies is dropped. FConn.Table stays until Open, because a
    // password typed after the connection went is still stored under that table.
    FConn.TickEnds.clear();
    FChatSent.clear();
}

// Serves as the key for tokens, passwords and loss times, in the stores as well, so changing its
// form would orphan saved entries. Address is the form to show: for the host "::1" it puts
// brackets around it, this one does not.
std::string TSitzung::Server() const {
    return FHost + ":" + std::to_string(FPort);
}

std::string TSitzung::Address() const {
    const std::string host = FHost.find(':') == std::string::npos ? FHost : "[" + FHost + "]";
    return host + ":" + std::to_string(FPort);
}

// This run's token goes before a stored one. An empty string means there is none, and also stands
// for a stored one whose form does not fit.
std::string TSitzung::TokenFor(const std::string& Nickname) const {
    const auto it = FTokens.find(Server() + " " + Nickname);
    if (it != FTokens.end())
        return it->second;
    // A token from an earlier run; its form is checked as the server's reply was.
    const std::optional<std::string> kept =
        FOptions.Tokens ? FOptions.Tokens->Load(Server(), Nickname) : std::nullopt;
    return kept && Protokoll::IsToken(*kept) ? *kept : std::string();
}

// Both places have to be cleared; with the memory alone emptied, TokenFor would fetch the refused
// token from the store again.
void TSitzung::ForgetToken(const std::string& Nickname) {
    FTokens.erase(Server() + " " + Nickname);
    if (FOptions.Tokens)
        FOptions.Tokens->Forget(Server(), Nickname);
}

// The default table shares the server's own key, any other table gets its name added. The result
// follows FConn.Table, so it changes as soon as TableAnswered records a new table, and a key must
// be worked out before or after that on purpose.
std::string TSitzung::PasswordKey() const {
    return FConn.Table == Protokoll::DefaultTable ? Server() : Server() + " " + FConn.Table;
}

// A password typed in this run wins over a saved one, even before the server has accepted it.
std::optional<std::string> TSitzung::KnownPassword() const {
    const auto it = FPasswords.find(PasswordKey());
    if (it != FPasswords.end())
        return it->second;
    return FOptions.Passwords ? FOptions.Passwords->Load(PasswordKey()) : std::nullopt;
}

// Allowed while connected, in the lobby or watching. The press starts the time limit and permits
// one silent reopening.
void TSitzung::Join(const std::string& Nickname) {
    if (FPhase != TPhase::Connected && FPhase != TPhase::Watching && FPhase != TPhase::Lobby)
        return;
    FWatch = false;
    FNickname = Nickname;
    FJoinPressedAt = FClock();
    FJoinRetried = false;
    SetPhase(TPhase::Joining);
    if (!FGame) {
        Open(); // the login connection went meanwhile
        return;
    }
    // QuietLoss compares this count later: if it has not moved when the connection breaks, the
    // server never reacted to the press.
    FConn.AnsweredAtJoin = FGame->GetAnsweredCount();
    FConn.PasswordWrong = false;
    Proceed();
}

// The one place that decides what is sent next. Each pass sends what can go now and returns, and
// the handlers of the replies call it again: greeting, table, password, then join or subscription.
// Calling it once too often does no harm to the order, since requests still outstanding and steps
// already taken end the pass early.
void TSitzung::Proceed() {
    // With a lobby and no join pressed, the work stops after the greeting and the list of tables.
    if (FOptions.Lobby && (FPhase == TPhase::Connected || FPhase == TPhase::Lobby)) {
        Greet();
        return;
    }
    // While the user is being asked for a password, a reply or a new link must not push the join
    // on.
    if (!FGame || (FPhase != TPhase::Joining && FPhase != TPhase::Reconnecting) || FAwaitingPassword ||
        !FGame->IsConnected())
        return;
    if (FGame->GetState() == P::StInitial) {
        FGame->SendHello();
        return;
    }
    if (FGame->GetState() != P::StGreeted || FGame->IsOutstanding(TRequest::Join) ||
        FGame->IsOutstanding(TRequest::Subscribe) || FConn.TableAsked)
        return;
    // Followed to this server: its own list, the lobby to be in should the table refuse.
    if (FFollowedFrom && !FConn.TablesAsked) {
        FConn.TablesAsked = true;
        FGame->RequestTables();
    }
    // The client's present table is in FConn.Table, the wanted one in FTable. If they differ, or a
    // server elsewhere is named with it, the table comes first, and TableAnswered resumes from
    // here.
    if (FTable != FConn.Table || !FTableServer.empty()) {
        // Creating a table may need the server's own password, as joining its default table does.
        if (FNewTable && !FConn.PasswordSent) {
            if (const std::optional<std::string> secret = KnownPassword()) {
                FConn.PasswordSent = true;
                FGame->SendPassword(*secret);
            }
        }
        // Holds whether the request went out; while it is true, further passes stop above until
        // TableAnswered clears it.
        FConn.TableAsked = FNewTable ? FGame->SendNewTable(FTable, FNewTable->CourseSet, FNewTable->Password)
                                     : FGame->SendTable(FTable, FTableServer);
        return;
    }
    // The password goes out ahead of the join without waiting for its answer. Replies come in
    // order, so PasswordAnswered has noted a wrong one by the time the refused join asks the user
    // again.
    if (!FConn.PasswordSent) {
        if (const std::optional<std::string> secret = KnownPassword()) {
            FConn.PasswordSent = true;
            FGame->SendPassword(*secret);
        }
    }
    if (FWatch)
        StartWatching();
    else
        FGame->SendJoin(FNickname, TokenFor(FNickname));
}

// Resumes a join that stopped for a password. The secret is put in memory at once, where Proceed
// finds it through KnownPassword; Remember takes effect only when the server accepts it. The time
// limit starts again, so the time spent typing does not count.
void TSitzung::GivePassword(const std::string& Secret, bool Remember) {
    if (!FAwaitingPassword)
        return;
    FAwaitingPassword = false;
    FPasswords[PasswordKey()] = Secret;
    FRememberPassword = Remember;
    FJoinPressedAt = FClock();
    // The connection may have gone while the user typed. A new one then sends the table, password
    // and join from the start.
    if (!FGame) {
        FJoinRetried = false;
        Open();
        return;
    }
    // Without this reset Proceed would take the earlier, refused password as sent and leave out
    // the new one.
    FConn.PasswordSent = false;
    FConn.PasswordWrong = false;
    FConn.AnsweredAtJoin = FGame->GetAnsweredCount();
    Proceed();
}

// Goes back to where the join was pressed: watching if the client is a spectator, otherwise the
// lobby or the plain connection. The server named with the table is forgotten so that the next
// join does not ask for it.
void TSitzung::CancelPassword() {
    if (!FAwaitingPassword)
        return;
    FTableServer.clear();
    FAwaitingPassword = false;
    SetPhase(FGame && FGame->GetSpectator() ? TPhase::Watching : Idle());
}

// Whether a list of tables has come in decides between the two; a server that gives none leaves
// the session in Connected.
TSitzung::TPhase TSitzung::Idle() const {
    return FGame && FGame->GetTables() ? TPhase::Lobby : TPhase::Connected;
}

// Sends one step per call, the greeting first and the list once greeted. TablesAsked stops a
// second request, so whoever wants a fresh list resets it before calling.
void TSitzung::Greet() {
    if (!FGame || !FGame->IsConnected())
        return;
    if (FGame->GetState() == P::StInitial) {
        FGame->SendHello();
    } else if (FGame->GetState() == P::StGreeted && !FConn.TablesAsked) {
        FConn.TablesAsked = true;
        FLobbyReadAt = FClock();
        FGame->RequestTables();
    }
}

// Just notes the table; the next join or watch asks for it. At the login it would be lost, because
// Connect sets the default table through Aim.
void TSitzung::InviteTo(const std::string& Table) {
    if (FPhase != TPhase::Login && Protokoll::IsTableName(Table)) {
        FTable = Table;
        FNewTable.reset();
    }
}

// Table may carry its server, split at the first '@': "Blau@host:7000" gives the name "Blau" and
// the server "host:7000". Both parts are checked before a member changes, so a refused call leaves
// the earlier target in place.
void TSitzung::EnterTable(const std::string& Table, const std::string& Nickname, bool Watch) {
    const std::size_t at = Table.find('@');
    const std::string name = Table.substr(0, at);
    const std::string server = at == std::string::npos ? std::string() : Table.substr(at + 1);
    if (FPhase != TPhase::Lobby || !Protokoll::IsTableName(name) ||
        (at != std::string::npos && !Tischliste::IsServer(server)))
        return;
    FTable = name;
    FTableServer = server;
    FNewTable.reset();
    // The parameter Watch hides the method of that name, hence the qualified call.
    if (Watch)
        TSitzung::Watch(Nickname);
    else
        Join(Nickname);
}

// Name and password are checked here first, so a mistake is told in the window's language and
// nothing is sent. An empty password is allowed and makes none to remember.
void TSitzung::CreateTable(const std::string& Table, const std::string& CourseSet,
                           const std::string& Password, const std::string& Nickname) {
    if (FPhase != TPhase::Lobby)
        return;
    std::string problem;
    if (!Protokoll::IsTableName(Table))
        problem = QCoreApplication::translate(
                      "Meldung", "Ein Tischname hat 1 bis %1 Zeichen: Buchstaben A bis Z, Ziffern, - und _.")
                      .arg(Protokoll::MaxTableName)
                      .toStdString();
    else if (!Password.empty() && Protokoll::CheckChat(Password) != Protokoll::TChatCheck::Ok)
        problem = QCoreApplication::translate("Meldung",
                                              "Das Passwort darf höchstens %1 Zeichen lang sein und keine "
                                              "Steuerzeichen enthalten.")
                      .arg(Protokoll::MaxChatBytes)
                      .toStdString();
    if (!problem.empty()) {
        if (OnMessage)
            OnMessage(problem);
        return;
    }
    FTable = Table;
    FTableServer.clear();
    // While set, it makes Proceed create the table instead of entering it. It outlives a demand
    // for the server's own password, so that the creation is repeated afterwards, and
    // TableAnswered drops it on acceptance or a final refusal.
    FNewTable = TNewTable{CourseSet, Password};
    // The creator goes in with the password at once.
    if (!Password.empty())
        FPasswords[Server() + " " + Table] = Password;
    Join(Nickname);
}

// The empty list is static because a reference is returned. The other one belongs to the client,
// so the reference must not be held across a change of FGame.
const std::vector<TTischEintrag>& TSitzung::Tables() const {
    static const std::vector<TTischEintrag> none;
    return FGame && FGame->GetTables() ? *FGame->GetTables() : none;
}

// One question runs at a time; false means another is still open or the request did not go out.
// The nickname is kept for the second half, asked once the board is in.
bool TSitzung::AskBoard(const std::string& Nickname) {
    if (!FGame || FBoardAsk != TBoardAsk::None || !FGame->RequestBoard({}))
        return false;
    FBoardAsk = TBoardAsk::Board;
    FBoardNickname = Nickname;
    return true;
}

// Works in two rounds: the board's answer sends the question for the player's own best, whose
// answer comes back here as well. OnBoard therefore fires once at the end, or directly after the
// board when there is nothing more to ask. Taking the state out first makes an answer nobody waits
// for end at once.
void TSitzung::BoardAnswered() {
    const TBoardAsk asked = std::exchange(FBoardAsk, TBoardAsk::None);
    if (asked == TBoardAsk::None)
        return;
    FBoardUnknown = FGame->GetBoardUnknown();
    const std::vector<TRangPlatz> read = FGame->GetBoard().value_or(std::vector<TRangPlatz>{});
    if (asked == TBoardAsk::Board) {
        FBoardRounds = read;
        // Otherwise the best rounds of a nickname asked for earlier would remain when the second
        // question is not sent.
        FOwnBest.clear();
        // A name the server would not take has no best rounds to ask for.
        if (!FBoardUnknown && FGame->RequestBest(FBoardNickname)) {
            FBoardAsk = TBoardAsk::Best;
            return;
        }
    } else {
        FOwnBest = read;
    }
    if (OnBoard)
        OnBoard();
}

std::vector<std::string> TSitzung::CourseSets() const {
    return FGame ? FGame->GetCourseSets() : std::vector<std::string>{};
}

// Empty when the server gave no list and the default table is in use, so there is no choice of
// table to speak of.
std::string TSitzung::TableName() const {
    if (!FGame || (!FGame->GetTables() && FConn.Table == Protokoll::DefaultTable))
        return {};
    return FConn.Table;
}

// Comes for the answer about course sets as well as for the list. The phase moves only from
// Connected, so a refresh during a join does not throw the player back into the lobby.
void TSitzung::TablesRead() {
    if (!FGame->GetTables())
        return; // an old server: one table, the waiting room as ever
    if (FPhase == TPhase::Connected)
        SetPhase(TPhase::Lobby);
    // Once per connection and only while merely greeted; the later refreshes of the list leave the
    // sets alone.
    if (!FConn.CourseSetsAsked && FGame->GetState() == P::StGreeted) {
        FConn.CourseSetsAsked = true;
        FGame->RequestCourseSets();
    }
    if (OnTables)
        OnTables();
}

// Sorts the answer to entering or creating a table. A hint to another server is dealt with first,
// then acceptance, then the refusals that still allow a way on, and what remains ends in the lobby
// with a message.
void TSitzung::TableAnswered() {
    FConn.TableAsked = false;
    const std::string& refusal = FGame->GetTableRefusal();
    if (FGame->GetElsewhere() && FPhase == TPhase::Joining) {
        Follow();
        return;
    }
    FTableServer.clear();
    if (refusal.empty()) {
        // Passwords are filed by FConn.Table, so from here on they mean the new table. With FTable
        // equal to it, Proceed skips the table step and joins.
        FConn.Table = FTable;
        FConn.PasswordSent = false; // the new table's password, not the server's
        FNewTable.reset();
        Proceed();
        return;
    }
    // FTable and FNewTable are left as they are: after GivePassword, Proceed finds the same
    // difference and sends the creation once more.
    if (refusal == Protokoll::ReplyPasswordRequired) {
        AskPassword(); // the server's own, to create a table
        return;
    }
    if (refusal.rfind("98", 0) == 0 && !FNewTable) {
        // Making both names equal lets Proceed go straight to the join instead of asking for the
        // table for ever.
        FTable = FConn.Table; // a server without tables: its one table
        Proceed();
        return;
    }
    FTable = FConn.Table;
    FNewTable.reset();
    SetPhase(Idle());
    // Greet asks for the list only while this flag is down.
    FConn.TablesAsked = false;
    Greet(); // a fresh list: the table may have gone
    if (OnMessage)
        OnMessage(TableMessage());
}

// Goes to the server named in the answer, one hop and no further, so two servers naming each other
// cannot send the client round in circles. The phase stays Joining throughout; the new connection
// then asks for the table and joins under the same nickname.
void TSitzung::Follow() {
    const Tischliste::TAnderswo where = *FGame->GetElsewhere();
    const QString table = QString::fromStdString(where.Table);
    const QString server = QString::fromStdString(where.Server);
    if (FFollowedFrom) {
        FollowFailed(QCoreApplication::translate("Meldung",
                                                 "Der Tisch „%1“ ist auch auf dem Server %2 nicht: "
                                                 "der verweist weiter. Wähle ihn noch einmal.")
                         .arg(table, server)
                         .toStdString());
        return;
    }
    const Anmeldung::TAddress address = Anmeldung::ParseAddress(where.Server, FOptions.Port);
    if (!address.Error.empty()) {
        GiveUp(QCoreApplication::translate("Meldung", "Der Server nennt für den Tisch „%1“ die Adresse %2, "
                                                      "die sich nicht verwenden lässt.")
                   .arg(table, server)
                   .toStdString());
        return;
    }
    // Has to be noted before Aim overwrites host and port, since FollowFailed returns there.
    FFollowedFrom = TFrom{FHost, FPort};
    // Retiring before closing takes the callbacks off, so the disconnect is not reported to
    // LinkChanged as a loss.
    Retire(); // leaving is no loss to tell
    FRetired.back()->Disconnect("Verbindung vom Spieler getrennt.");
    Aim(address.Host, address.Port, where.Table);
    // The new server gets its full time and its own silent retry.
    FJoinPressedAt = FClock();
    FJoinRetried = false;
    if (OnServer)
        OnServer();
    Open();
}

// Brings the session back to the server it came from, at the default table and without joining.
// The message goes out before Open, which may have a failure of its own to report.
void TSitzung::FollowFailed(const std::string& Message) {
    // A copy, because SetPhase below resets FFollowedFrom when it leaves Joining.
    const TFrom from = *FFollowedFrom;
    if (FGame) {
        Retire();
        FRetired.back()->Disconnect("Verbindung vom Spieler getrennt.");
    }
    Aim(from.Host, from.Port, std::string(Protokoll::DefaultTable));
    FAwaitingPassword = false;
    SetPhase(TPhase::Connected);
    if (OnServer)
        OnServer();
    if (OnMessage)
        OnMessage(Message);
    Open();
}

// Reads the refusal from the client, so it has to be called before that one is retired. Refusals
// with a known meaning get their own sentence, others are passed on in the server's words.
std::string TSitzung::TableMessage() const {
    const std::string& refusal = FGame->GetTableRefusal();
    if (refusal == Protokoll::ReplyElsewhere)
        return QCoreApplication::translate("Meldung", "Der Tisch „%1“ ist jetzt auf dem Server %2.")
            .arg(QString::fromStdString(FGame->GetElsewhere()->Table),
                 QString::fromStdString(FGame->GetElsewhere()->Server))
            .toStdString();
    if (refusal == Protokoll::ReplyNoSuchTable)
        return QT_TRANSLATE_NOOP("Meldung", "Diesen Tisch gibt es nicht mehr.");
    if (refusal == Protokoll::ReplyTableExists)
        return QT_TRANSLATE_NOOP("Meldung", "Einen Tisch mit diesem Namen gibt es schon.");
    if (refusal == Protokoll::ReplyTooManyTables)
        return QT_TRANSLATE_NOOP("Meldung", "Der Server hat keinen Platz für weitere Tische.");
    if (refusal == Protokoll::ReplyInvalidTableName)
        return QT_TRANSLATE_NOOP("Meldung", "Der Server erlaubt diesen Tischnamen nicht.");
    if (refusal == Protokoll::ReplyNoSuchCourseSet)
        return QT_TRANSLATE_NOOP("Meldung", "Diese Bahnen bietet der Server nicht an.");
    if (refusal == Protokoll::ReplyLeaveFirst)
        return QT_TRANSLATE_NOOP("Meldung", "Erst den Tisch verlassen, dann einen anderen wählen.");
    // Skips the code and its blank: "51 voll" leaves "voll". The minimum is there because substr
    // throws when the start lies past the end, as with a reply of two characters.
    return "Der Server hat den Tisch abgelehnt: " + refusal.substr(std::min<std::size_t>(3, refusal.size())) +
           ".";
}

// Being thrown out or banned ends at the login through GiveUp. The remaining notice, a closed
// table, keeps the player on the server.
void TSitzung::Noticed(TPuttpartie::TNotice Notice) {
    using TNotice = TPuttpartie::TNotice;
    if (Notice == TNotice::Kicked) {
        // The length is up to the server, so the reason is cut before it is converted and shown.
        const QString reason = Protokoll::FromWire(FGame->GetKickReason().substr(0, Protokoll::MaxChatBytes));
        GiveUp(reason.isEmpty()
                   ? std::string(QT_TRANSLATE_NOOP("Meldung", "Du wurdest vom Server hinausgeworfen."))
                   : QCoreApplication::translate("Meldung", "Du wurdest vom Server hinausgeworfen: %1")
                         .arg(reason)
                         .toStdString());
        return;
    }
    if (Notice == TNotice::Banned) {
        GiveUp(QT_TRANSLATE_NOOP("Meldung", "Der Server hat dich gesperrt: von dieser Adresse kann "
                                            "zurzeit niemand mitspielen."));
        return;
    }
    // The table went: back to the lobby on a fresh connection, since this
    // one still holds the closed table's player and pushes.
    const QString table = QString::fromStdString(FConn.Table);
    Retire();
    FAwaitingPassword = false;
    // The name of the closed table would otherwise be asked for again on the next join.
    FTable = Protokoll::DefaultTable;
    FNewTable.reset();
    // Set before Open, so that the new connection stops at the lobby instead of joining.
    SetPhase(TPhase::Connected);
    if (OnMessage)
        OnMessage(QCoreApplication::translate("Meldung", "Der Tisch „%1“ wurde geschlossen. Du bist "
                                                         "zurück in der Übersicht der Tische.")
                      .arg(table)
                      .toStdString());
    Open();
}

// The interval runs from one request to the next, whether or not an answer came. It is noted
// before Open as well, so a connection that is lost again right away is not reopened on every
// tick.
void TSitzung::TickLobby() {
    if (FClock() - FLobbyReadAt < LobbyRefreshMs)
        return;
    FLobbyReadAt = FClock();
    if (!FGame) {
        Open(); // the lobby's connection went quietly: a new one reads the list
        return;
    }
    FGame->RequestTables();
}

// FHiddenChat filters what is shown, while FChatAll keeps the lines for ShowChatOf. An empty name
// marks the session's own notices, which cannot be hidden, and a name already hidden gives no
// second notice.
void TSitzung::HideChatOf(const std::string& Name) {
    if (Name.empty() || !FHiddenChat.insert(Name).second)
        return;
    FChat.erase(std::remove_if(FChat.begin(), FChat.end(),
                               [&](const TPuttpartie::TChatLine& Line) { return Line.Name == Name; }),
                FChat.end());
    AddChat({{},
             QCoreApplication::translate("Meldung", "Die Zeilen von „%1“ sind für dich ausgeblendet.")
                 .arg(Protokoll::FromWire(Name))
                 .toStdString(),
             false});
}

// The visible lines are rebuilt from FChatAll rather than added to, which puts the returning ones
// back in their old order. Names that are still hidden stay out.
void TSitzung::ShowChatOf(const std::string& Name) {
    if (FHiddenChat.erase(Name) == 0)
        return;
    FChat.clear();
    for (const TPuttpartie::TChatLine& line : FChatAll)
        if (line.Name.empty() || !FHiddenChat.count(line.Name))
            FChat.push_back(line);
    if (OnChat)
        OnChat();
}

// Takes the same road as Join with FWatch set, which makes Proceed subscribe where it would have
// joined. It also keeps later losses from starting a reconnect.
void TSitzung::Watch(const std::string& Nickname) {
    if (FPhase != TPhase::Connected && FPhase != TPhase::Lobby)
        return;
    FWatch = true;
    FNickname = Nickname;
    FJoinPressedAt = FClock();
    FJoinRetried = false;
    SetPhase(TPhase::Joining);
    if (!FGame) {
        Open();
        return;
    }
    FConn.AnsweredAtJoin = FGame->GetAnsweredCount();
    Proceed();
}

// The course is asked for ahead of the subscription, so its answer comes before the one that turns
// the phase to Watching.
void TSitzung::StartWatching() {
    FGame->Hold();
    FGame->RequestMap();
    FGame->SendSubscribe(FNickname);
    FGame->Release();
}

// True means the line was sent, not that the server took it; a refusal arrives later in
// ChatAnswered. Text that is too long or cannot be encoded is answered with a notice in the chat,
// empty text just with false.
bool TSitzung::Chat(const QString& Text) {
    if (!FGame || (FPhase != TPhase::WaitingRoom && FPhase != TPhase::Game && FPhase != TPhase::Watching))
        return false;
    const std::optional<std::string> wire = Protokoll::ToWire(Text);
    const Protokoll::TChatCheck check = wire ? Protokoll::CheckChat(*wire) : Protokoll::TChatCheck::BadByte;
    if (check == Protokoll::TChatCheck::Empty)
        return false;
    if (check == Protokoll::TChatCheck::TooLong) {
        AddChat({{},
                 QCoreApplication::translate("Meldung", "Die Nachricht ist zu lang: höchstens %1 Zeichen.")
                     .arg(Protokoll::MaxChatBytes)
                     .toStdString(),
                 false});
        return false;
    }
    if (check != Protokoll::TChatCheck::Ok) {
        AddChat({{},
                 QT_TRANSLATE_NOOP(
                     "Meldung", "Die Nachricht enth\u00e4lt Zeichen, die nicht gesendet werden k\u00f6nnen."),
                 false});
        return false;
    }
    if (!FGame->SendChat(*wire))
        return false;
    // One entry per line actually sent. ChatAnswered pairs answers with this queue from the front,
    // so an entry for an unsent line would shift every later pair.
    FChatSent.push_back(Text);
    return true;
}

void TSitzung::Start() {
    if (!FGame || FPhase != TPhase::WaitingRoom || FConn.StartPressed)
        return;
    // Stops a second press on this connection; it is not taken back while the connection lasts.
    FConn.StartPressed = true;
    // Runs ahead of the server's answer. Polls for the game still wait, because OnTick also wants
    // the client's state to be StGame.
    SetPhase(TPhase::Game);
    // Goes out at once, whatever the waiting room has outstanding.
    FGame->SendStart();
}

// The check for an outstanding start keeps a double press from sending two.
void TSitzung::NextRound() {
    if (FGame && FPhase == TPhase::Game && FGame->GetRoundOver() && !FGame->IsOutstanding(TRequest::Start))
        FGame->SendStart();
}

bool TSitzung::Shoot(TBallPos Vector) {
    if (!MayShoot())
        return false;
    return FGame->SendShot(Vector);
}

// An attempt may be under way or not, as between two attempts there is no client to close.
void TSitzung::CancelReconnect() {
    if (FPhase != TPhase::Reconnecting)
        return;
    FRetry.Stop();
    if (FGame) {
        FGame->OnLinkChanged = nullptr; // the close below is no loss to try again
        FGame->Disconnect("Verbindung vom Spieler getrennt.");
        Retire();
    }
    SetPhase(TPhase::Login);
}

// A window of 0 or less switches reconnecting off, and spectators are left out. The phase has to
// show that the player was already at the table, or is in the middle of getting back.
bool TSitzung::MayReconnect() const {
    if (FOptions.ReconnectForMs <= 0 || FWatch)
        return false;
    return FPhase == TPhase::WaitingRoom || FPhase == TPhase::Game || FPhase == TPhase::Reconnecting;
}

// Plays two parts. The first loss opens the window and changes the phase; each later call counts
// as a failed attempt and gives up once the window has run out. Message is told only then, so a
// short break passes without a word.
void TSitzung::Reconnect(const std::string& Message) {
    const std::int64_t now = FClock();
    if (FGame)
        Retire();
    if (FPhase != TPhase::Reconnecting) {
        FRetry.Start(now, FOptions.ReconnectForMs);
        SetPhase(TPhase::Reconnecting);
        return; // the first attempt goes at the next tick, at once
    }
    FRetry.Failed(now);
    if (FRetry.Expired(now)) {
        FRetry.Stop();
        SetPhase(TPhase::Login);
        if (OnMessage)
            OnMessage(Message);
    }
}

// FPhase is assigned directly, so no OnPhase goes out, neither on leaving nor from the destructor.
// The client is not gone yet: it waits in FRetired for the next tick or the end of the session.
void TSitzung::Leave() {
    FRetry.Stop();
    FAwaitingPassword = false;
    if (!FGame) {
        if (FPhase == TPhase::Reconnecting)
            FPhase = TPhase::Login; // between two attempts
        return;
    }
    Retire();
    FPhase = TPhase::Login;
}

// Tells which losses the user need not hear about. Before a join nothing is at stake, and during a
// password question GivePassword reconnects by itself. In a join, a break before any answer is
// treated as an idle connection that had already gone, but once only.
bool TSitzung::QuietLoss() const {
    if (FPhase == TPhase::Connected || FPhase == TPhase::Lobby || FAwaitingPassword)
        return true;
    return FPhase == TPhase::Joining && !FJoinRetried && FGame->GetAnsweredCount() == FConn.AnsweredAtJoin;
}

// The quiet losses are sorted out before the general case. A Failed link is not among them, so a
// server that cannot be reached is always told or retried.
void TSitzung::LinkChanged() {
    if (!FGame)
        return;
    const TClient::TLink link = FGame->GetLink();
    if (link == TClient::TLink::Lost && QuietLoss()) {
        Retire();
        if (FPhase == TPhase::Joining && !FAwaitingPassword) {
            // Set before Open, which calls LinkChanged again; if the new link is lost as well,
            // QuietLoss now says no and the recursion ends.
            FJoinRetried = true;
            Open();
        }
        return;
    }
    if (IsDown(link)) {
        // WhyGoneAnswered compares this time with the server's uptime. It is noted here because
        // the calls below change the phase that shows the player was at the table.
        if (FPhase == TPhase::WaitingRoom || FPhase == TPhase::Game)
            FLostAt[Server()] = FClock();
        // The message is built while the client is still there; Reconnect and GiveUp both retire
        // it.
        if (MayReconnect())
            Reconnect(LinkMessage());
        else
            GiveUp(LinkMessage());
        return;
    }
    if (link == TClient::TLink::Connected)
        Proceed();
}

// Runs after the client has taken in the reply, so the getters already show the new state. Final
// refusals are handled before the kinds of reply, since none of the steps below makes sense after
// them.
void TSitzung::Replied(TRequest Answered) {
    if (!FGame)
        return;
    const P::TState state = FGame->GetState();
    if (P::IsFinal(state)) {
        GiveUp(RefusalMessage());
        return;
    }
    const std::uint64_t answered = FGame->GetAnsweredCount();
    // A poll whose last reply is in no longer counts against MaxTicksInFlight.
    FConn.TickEnds.erase(std::remove_if(FConn.TickEnds.begin(), FConn.TickEnds.end(),
                                        [answered](std::uint64_t End) { return End <= answered; }),
                         FConn.TickEnds.end());

    switch (Answered) {
    case TRequest::Hello:
        Proceed();
        break;
    case TRequest::Join:
        JoinAnswered();
        break;
    case TRequest::Password:
        PasswordAnswered();
        break;
    case TRequest::Token:
        // Filed under the nickname the client reports, in memory for this run and in the store for
        // the next.
        if (!FGame->GetToken().empty()) {
            FTokens[Server() + " " + FGame->GetNickname()] = FGame->GetToken();
            if (FOptions.Tokens)
                FOptions.Tokens->Save(Server(), FGame->GetNickname(), FGame->GetToken());
        }
        break;
    case TRequest::Kept:
        KeptAnswered();
        break;
    case TRequest::Status:
        // The flag is taken down as it is read, so a status reply asked for at another time gives
        // no message.
        if (std::exchange(FConn.WhyGoneAsked, false))
            WhyGoneAnswered();
        break;
    case TRequest::Players:
        // In the waiting room free places are left out of the names. During the game the number of
        // players is noted instead, against which the next positions are compared.
        if (state == P::StWaiting) {
            FConn.RoomNames.clear();
            for (int i = 1; i <= FGame->GetPlayerCount(); ++i) {
                const std::string name = FGame->GetPlayer(i).Name;
                if (name != Protokoll::FreeName)
                    FConn.RoomNames.push_back(name);
            }
            if (OnRoomNames)
                OnRoomNames();
        } else {
            FConn.NameCount = FGame->GetPlayerCount();
        }
        break;
    case TRequest::Positions:
        // A player left or came: pair every ball with its own name and colour again.
        if (FGame->GetPlayerCount() != FConn.NameCount && !FGame->IsOutstanding(TRequest::Players))
            FConn.ReadNames = true;
        PositionsArrived();
        break;
    case TRequest::IsFinished:
    case TRequest::IsStarted:
    case TRequest::Start:
        HoleRepliesRead();
        break;
    case TRequest::Shots:
        // Replies come in order: these strokes count every SHOT answered before.
        FConn.ShotsTakenAtRead = FGame->GetShotsTaken();
        // Strokes answered after the news of a finished hole are the final ones. These flags
        // record that, and the result strokes and RoundOver wait for them when nothing is pushed.
        FConn.FinishedStrokesRead = FConn.WasFinished;
        FConn.RoundStrokesRead = FConn.WasRoundOver;
        break;
    case TRequest::Subscribe:
        Subscribed();
        break;
    case TRequest::Chat:
        ChatAnswered();
        break;
    case TRequest::Tables:
    case TRequest::CourseSets:
        TablesRead();
        break;
    case TRequest::Table:
    case TRequest::NewTable:
        TableAnswered();
        break;
    case TRequest::Board:
        BoardAnswered();
        break;
    default:
        break;
    }
    // The cases above may have dropped the client; the callee tests for that.
    CheckGameBegun();
}

// Shared by players and spectators. For a spectator the subscription takes the place of the join,
// so acceptance changes the phase and a refusal ends the attempt or asks for a password.
void TSitzung::Subscribed() {
    if (FGame->GetSubscribed()) {
        if (FPhase == TPhase::Joining && FWatch)
            SetPhase(TPhase::Watching);
        return;
    }
    if (!FWatch)
        return; // a player without pushes polls as before
    if (FGame->GetPushUnknown())
        GiveUp(QT_TRANSLATE_NOOP("Meldung", "Dieser Server bietet kein Zuschauen an."));
    else if (FGame->GetSubscribeRefusal() == Protokoll::ReplySpectatorPassword)
        AskPassword();
    else if (FGame->GetSubscribeRefusal() == Protokoll::ReplyTooManySpectators)
        GiveUp(QT_TRANSLATE_NOOP("Meldung", "Der Server hat keinen Platz f\u00fcr weitere Zuschauer. Bitte "
                                            "sp\u00e4ter noch einmal versuchen."));
    else
        GiveUp(QCoreApplication::translate("Meldung", "Der Server hat das Zuschauen abgelehnt: %1.")
                   .arg(QString::fromStdString(FGame->GetSubscribeRefusal().substr(3)))
                   .toStdString());
}

void TSitzung::ChatAnswered() {
    // Replies come in order: this one answers the oldest line sent.
    const QString sent = FChatSent.empty() ? QString() : FChatSent.front();
    // Taken off for accepted lines too, or the queue would fall out of step with the replies.
    if (!FChatSent.empty())
        FChatSent.pop_front();
    const std::string& refusal = FGame->GetChatRefusal();
    if (refusal.empty())
        return;
    // Hands the refused text back so it need not be typed again; the notice below says why.
    if (OnChatRefused && !sent.isEmpty())
        OnChatRefused(sent);
    std::string text;
    if (refusal == Protokoll::ReplyChatTooFast)
        text = QT_TRANSLATE_NOOP(
            "Meldung",
            "Nicht so schnell: höchstens eine Nachricht in der Sekunde. Diese wurde nicht gesendet.");
    else if (refusal == Protokoll::ReplyChatTooLong)
        text = QT_TRANSLATE_NOOP("Meldung", "Der Server hat die Nachricht abgelehnt: sie ist zu lang.");
    else if (refusal == Protokoll::ReplyChatNoName)
        text = QT_TRANSLATE_NOOP("Meldung", "Ohne Spitznamen kann nicht geschrieben werden.");
    else if (refusal == Protokoll::ReplyMuted)
        text = QT_TRANSLATE_NOOP("Meldung",
                                 "Du bist stummgeschaltet: der Server gibt deine Nachrichten nicht weiter.");
    else if (refusal == Protokoll::ReplyPasswordRequired)
        text = QT_TRANSLATE_NOOP("Meldung", "Dieser Tisch ist privat: ohne sein Passwort kein Chat.");
    else if (refusal == Protokoll::ReplyUnknownCommand)
        text = QT_TRANSLATE_NOOP("Meldung", "Dieser Server kennt keinen Chat.");
    else
        text = QT_TRANSLATE_NOOP(
            "Meldung",
            "Der Server hat die Nachricht abgelehnt: sie enth\u00e4lt Zeichen, die nicht erlaubt sind.");
    AddChat({{}, text, false});
}

// FChatAll takes the line even when its sender is hidden, so that it can come back later. Both
// lists are cut at ChatKept on their own, and OnChat is called only when the visible one grew.
void TSitzung::AddChat(const TPuttpartie::TChatLine& Line) {
    FChatAll.push_back(Line);
    if (FChatAll.size() > TPuttpartie::ChatKept)
        FChatAll.pop_front();
    if (!Line.Name.empty() && FHiddenChat.count(Line.Name))
        return;
    FChat.push_back(Line);
    if (FChat.size() > TPuttpartie::ChatKept)
        FChat.pop_front();
    if (OnChat)
        OnChat();
}

// Moves the balls by local calculation to the step the clock says the server has reached. It needs
// a client and does nothing when that one does not roll balls itself.
void TSitzung::RollBalls() {
    if (!FGame->GetRollsBalls())
        return;
    const std::int64_t step = FConn.StepClock.StepAt(FClock());
    // Several ticks can fall into one step, and a clock corrected by a new line may even point
    // back. Neither feeds the drawing the same step again.
    if (step <= FConn.RolledTo)
        return;
    FConn.RolledTo = step;
    FGame->AdvanceBalls(step);
    // Played out as if its line had come a tick after the server made the
    // step: when the tick that found it came would hold the ball now and
    // then. A step found later than that is taken as late, as a pushed one.
    // Steps from the network may be anything: a time no int64 holds is now.
    const double made = std::ceil(FConn.StepClock.TimeOf(step));
    // The bounds lie just inside the range of int64, whose limit is about 9.22e18. A value that is
    // not a number fails both comparisons and is taken as now too.
    const std::int64_t madeMs = made > -9e18 && made < 9e18 ? std::int64_t(made) : FClock();
    // With a step made at 1000.4 and TickMs at 50, say, made is 1001 and the step plays from 1051,
    // whether the tick came at 1010 or 1040. A tick at 1070 gives 1070.
    PositionsArrived(step, std::max(FClock(), madeMs + TickMs));
}

// Lines about balls set the clock and move the balls before the switch; the other news is sorted
// there. Position lists carry their own step, so the drawing gets them under that number.
void TSitzung::PushArrived(int Code) {
    if (!FGame)
        return;
    if (Code >= Protokoll::CodePushShot && Code <= Protokoll::CodePushBallState) {
        // The clock is at the line's step now: what it says holds at once
        // (a rest before the lists that follow from it); the drawing plays it out.
        // A shot line comes with the step after its own, the first it rolls in.
        const std::int64_t lineStep = FGame->GetBallLineStep();
        // Guards the + 1 below: a step at the top of int64 would overflow.
        const bool next =
            Code == Protokoll::CodePushShot && lineStep < std::numeric_limits<std::int64_t>::max();
        FConn.StepClock.Arrived(next ? lineStep + 1 : lineStep, FClock());
        // If the balls stand at step 120 and a line for 119 arrives, they are advanced to 120 once
        // more and the positions under that number are given again, now with the shot in them.
        // RollBalls then goes on only if the clock is past 120.
        if (FConn.RolledTo >= FGame->GetBallLineStep()) {
            // Told after the balls were rolled to a later step (a shot seen a
            // step after it was taken): that step again, with the line.
            FGame->AdvanceBalls(FConn.RolledTo);
            PositionsArrived(FConn.RolledTo);
        }
        RollBalls();
    } else if (FGame->GetRollsBalls() && FConn.RolledTo >= 0 &&
               (Code == Protokoll::CodePushPlayers || Code == Protokoll::CodePushSlots)) {
        // Someone came or went: the drawing has their balls at once, as a position line would.
        FGame->AdvanceBalls(FConn.RolledTo);
        PositionsArrived(FConn.RolledTo);
    }
    switch (Code) {
    case Protokoll::CodePushPositions:
        PositionsArrived(FGame->GetStep());
        break;
    case Protokoll::CodePushShots:
        // Pushed in order with the replies: these strokes count every SHOT answered before.
        FConn.ShotsTakenAtRead = FGame->GetShotsTaken();
        break;
    case Protokoll::CodePushPlayers:
        if (FGame->GetState() == P::StWaiting) {
            FConn.RoomNames.clear();
            for (int i = 1; i <= FGame->GetPlayerCount(); ++i)
                FConn.RoomNames.push_back(FGame->GetPlayer(i).Name);
            if (OnRoomNames)
                OnRoomNames();
        }
        break;
    case Protokoll::CodePushChat:
    case Protokoll::CodePushSpectatorChat:
        // The client has already filed the line, so the newest one is at the end.
        if (!FGame->GetChat().empty())
            AddChat(FGame->GetChat().back());
        break;
    case Protokoll::CodePushRefresh:
        AddChat({{},
                 QT_TRANSLATE_NOOP("Meldung",
                                   "Die Verbindung kam nicht mit; was in der Zeit geschrieben wurde, fehlt."),
                 false});
        break;
    default:
        break;
    }
    // Callbacks for names and chat run above, and their receivers may have left the session.
    if (FGame)
        CheckGameBegun();
}

// Called after replies and pushes, whichever shows the start first. InGame limits it to once per
// connection, and ReadNames has the next TickGame fetch the players and colours.
void TSitzung::CheckGameBegun() {
    if (FGame && FGame->GetState() == P::StGame && !FConn.InGame) {
        // Names and colours of the game, not of the waiting room.
        FConn.InGame = true;
        FConn.ReadNames = true;
        SetPhase(TPhase::Game); // when it started elsewhere
    }
}

// Four outcomes: at the table, a password wanted, a nickname refused with a way to try again, and
// a nickname refused for good. Refusals that end the session never get here, as Replied stops at
// final states.
void TSitzung::JoinAnswered() {
    const P::TState state = FGame->GetState();
    if (state == P::StWaiting || state == P::StGame) {
        if (state == P::StWaiting)
            SetPhase(TPhase::WaitingRoom);
        // Set when the join with a token failed and the name alone was tried. The player is in
        // now, but as a newcomer, and is told why the ball is back at the tee.
        if (std::exchange(FConn.KeptBallGone, false) && OnMessage) {
            // STATUS, sent with the JOIN, says whether the server was restarted meanwhile.
            FConn.WhyGoneAsked = FGame->IsOutstanding(TRequest::Status);
            if (!FConn.WhyGoneAsked)
                OnMessage(QT_TRANSLATE_NOOP(
                    "Meldung",
                    "Neu auf dem Platz: Die Schonfrist war vorbei, dein Ball liegt wieder am Abschlag."));
        }
        // The token is fetched on every successful join, because TokenFor needs it for the next
        // one. Pushes are requested only where the server is not already sending them or known to
        // lack them.
        FGame->Hold();
        FGame->RequestToken();
        if (!FGame->GetSubscribed() && !FGame->GetPushUnknown())
            FGame->SendSubscribe();
        FGame->Release();
    } else if (FGame->GetPasswordRequired()) {
        AskPassword();
    } else if (FGame->GetNicknameRefused()) {
        // The client keeps the refusal without its code, so "51 " is put back before comparing
        // with the protocol's whole replies.
        if (!FGame->GetJoinToken().empty() &&
            "51 " + FGame->GetRefusal() == Protokoll::ReplyInvalidNickname) {
            // An old server reads the token as part of the name, or the kept
            // player is gone: the name alone, as a newcomer.
            ForgetToken(FNickname);
            // Remembered until the second join succeeds. That one carries no token, so if it is
            // refused as well this branch is not entered again and the attempts end.
            FConn.KeptBallGone = true;
            // The refusal counted as an answer. Without the new mark, a loss right after the
            // second join would no longer pass as quiet.
            FConn.AnsweredAtJoin = FGame->GetAnsweredCount();
            FGame->SendJoin(FNickname);
            // Sent directly after the join, so it is still outstanding when the join is answered,
            // and JoinAnswered then leaves the message to WhyGoneAnswered.
            FGame->RequestStatus();
            return;
        }
        // The name may wait for its token holder on another device: the server says for how long.
        if ("51 " + FGame->GetRefusal() == Protokoll::ReplyNicknameTaken && FGame->RequestKept(FNickname))
            return;
        SetPhase(FGame->GetSpectator() ? TPhase::Watching : Idle());
        // Told every time: the user tries one name after another.
        if (OnMessage)
            OnMessage(NicknameMessage());
    }
}

// The kept player is gone either because the grace period ran out or because
// the server started afresh since: a server younger than its grace period,
// or than the time since this session lost it, cannot have let it run out.
void TSitzung::WhyGoneAnswered() {
    if (!OnMessage)
        return;
    const auto& status = FGame->GetStatus();
    // A missing status, a missing key and a value that is not a whole number all give no value,
    // and the comparison that needs it then counts as not met.
    const auto number = [&](const char* Key) -> std::optional<std::int64_t> {
        if (!status)
            return std::nullopt;
        const auto it = status->find(Key);
        return it == status->end() ? std::nullopt : Protokoll::ReadWhole<std::int64_t>(it->second);
    };
    const auto uptime = number("uptime");
    const auto grace = number("grace");
    const auto lost = FLostAt.find(Server());
    // The server counts in seconds, FLostAt in milliseconds. An uptime of 40 with a grace of 120
    // means a restart. So does an uptime of 300 when the player was lost 400 s ago: 300000 is
    // below 400000 plus the slack. Without an uptime the grace period is blamed.
    const bool restarted =
        uptime && ((grace && *uptime < *grace) ||
                   (lost != FLostAt.end() && *uptime * 1000 < FClock() - lost->second + RestartSlackMs));
    OnMessage(restarted
                  ? QT_TRANSLATE_NOOP("Meldung",
                                      "Der Server wurde neu gestartet; dein Ball liegt wieder am Abschlag.")
                  : QT_TRANSLATE_NOOP(
                        "Meldung",
                        "Neu auf dem Platz: Die Schonfrist war vorbei, dein Ball liegt wieder am Abschlag."));
}

// The phase may have moved on while the question was out; the answer then concerns nobody.
// Otherwise the failed join ends here, with the remaining seconds if the server gave them and the
// plain message about the nickname if not.
void TSitzung::KeptAnswered() {
    if (FPhase != TPhase::Joining)
        return;
    SetPhase(FGame->GetSpectator() ? TPhase::Watching : Idle());
    if (!OnMessage)
        return;
    if (const std::optional<std::int64_t> seconds = FGame->GetKeptSeconds())
        OnMessage(
            QCoreApplication::translate(
                "Meldung", "Dein Platz wird noch %1 s freigehalten; nur dieses Gerät kann ihn zurückholen")
                .arg(*seconds)
                .toStdString());
    else
        OnMessage(NicknameMessage());
}

void TSitzung::AskPassword() {
    // Raised before the callback, because GivePassword and CancelPassword do nothing without it
    // and either may be called from inside OnPassword.
    FAwaitingPassword = true;
    if (OnPassword)
        OnPassword(FConn.PasswordWrong);
    else
        GiveUp(QT_TRANSLATE_NOOP("Meldung", "Der Server verlangt ein Passwort."));
}

// Keeps the books on passwords and asks nothing itself: the prompt comes from the refused join,
// table or subscription that follows.
void TSitzung::PasswordAnswered() {
    using TReply = P::TPasswordReply;
    switch (FGame->GetPasswordReply()) {
    case TReply::Accepted:
        // Stored once the server has accepted it, and only if the user asked for that. The count
        // check comes first because operator[] would otherwise create and save an empty password.
        if (FRememberPassword && FOptions.Passwords && FPasswords.count(PasswordKey()))
            FOptions.Passwords->Save(PasswordKey(), FPasswords[PasswordKey()]);
        FRememberPassword = false;
        break;
    case TReply::Wrong:
        FConn.PasswordWrong = true;
        FRememberPassword = false;
        // Removed from memory and store alike, so that KnownPassword does not send the wrong one
        // again.
        FPasswords.erase(PasswordKey());
        if (FOptions.Passwords)
            FOptions.Passwords->Forget(PasswordKey());
        break;
    default:
        break;
    }
}

// The order matters: old clients go first, then lost connections are reopened, limits checked,
// balls moved, and polls sent last. Several of these steps can end the connection, hence the
// repeated tests of FGame.
void TSitzung::OnTick() {
    // Destroyed here because no client callback is on the stack at this point, as there may have
    // been when Retire was called.
    FRetired.clear();
    if (FPhase == TPhase::Lobby)
        TickLobby();
    if (FPhase == TPhase::Reconnecting && !FGame && FRetry.Due(FClock())) {
        FRetry.Attempt(FClock());
        // Each attempt gets its own time limit, which CheckTimeOut measures from here.
        FJoinPressedAt = FClock();
        Open();
    }
    if (!FGame)
        return;
    CheckTimeOut();
    if (FGame)
        FGame->RetryChunks(); // a course the server was too busy for a moment ago
    if (FGame)
        RollBalls();
    // Pushed: nothing to ask. Until SUBSCRIBE is answered nothing is asked either.
    if (!FGame || TicksInFlight() >= FOptions.MaxTicksInFlight || Pushed() ||
        FGame->IsOutstanding(TRequest::Subscribe))
        return;
    // The game is polled only when client and session agree that it runs: after Start the phase is
    // there first, and the state follows with the server's answer.
    const P::TState state = FGame->GetState();
    if (state == P::StWaiting)
        TickWaitingRoom();
    else if (state == P::StGame && FPhase == TPhase::Game)
        TickGame();
}

// Asks both whether the game has begun and who is there, because without pushes neither is told
// unasked. The count taken beforehand lets EndTick see whether anything was sent.
void TSitzung::TickWaitingRoom() {
    const std::uint64_t before = FGame->GetSentCount();
    FGame->Hold();
    FGame->RequestIsStarted();
    FGame->RequestPlayers();
    FGame->Release();
    EndTick(before);
}

// One poll of a running game: names when needed, then the right to shoot and the positions every
// time, the state of the hole now and then, and strokes when the last ones are too old.
void TSitzung::TickGame() {
    const std::uint64_t before = FGame->GetSentCount();
    const std::int64_t now = FClock();
    FGame->Hold();
    if (FConn.ReadNames) {
        FConn.ReadNames = false;
        FGame->RequestPlayers();
        FGame->RequestColors();
    }
    FGame->RequestCanShoot();
    FGame->RequestPositions();
    PollHole();
    // A negative time means at once; HoleRepliesRead sets that when a hole or round has just
    // ended. The time is noted only if the request went out, so a refused one is tried again next
    // tick.
    if (FConn.ShotsAskedAt < 0 || now - FConn.ShotsAskedAt >= FOptions.ShotsMaxAgeMs) {
        if (FGame->RequestShots())
            FConn.ShotsAskedAt = now;
    }
    FGame->Release();
    EndTick(before);
}

// Finds out whether the own player is done and whether the round is over, asking only when the
// balls make it likely.
void TSitzung::PollHole() {
    // The counter moves just while the course has a hole, and its first tick already asks. After
    // that HolePollTicks - 1 ticks are passed over each time.
    if (!FGame->GetCourse().HasHole() || FConn.GameTicks++ % HolePollTicks != 0)
        return;
    const int own = FGame->GetOwnIndex();
    bool anyHoled = FGame->GetRoundOver() || FGame->GetFinished();
    for (int i = 1; i <= FGame->GetPlayerCount() && !anyHoled; ++i)
        anyHoled = IsHoled(i);
    const TBallPos pos = FGame->GetOwnPos();
    // A ball at rest whose player may not shoot: lifted where it lies, most likely.
    const bool stuck = !FGame->GetCanShoot() && own <= int(FConn.Rest.size()) && own > 0 &&
                       FConn.Rest[std::size_t(own - 1)].Since != 0 &&
                       FClock() - FConn.Rest[std::size_t(own - 1)].Since >= LiftRestMs;
    const bool mayBeFinished = FGame->GetCourse().IsHoleAt(pos.X, pos.Y) || stuck;
    if (own != 0 && !FGame->GetFinished() && mayBeFinished && !FGame->IsOutstanding(TRequest::IsFinished))
        FGame->RequestIsFinished();
    // One holed ball is reason enough to ask, as the end of the round is reported in the reply to
    // this question.
    if (anyHoled && !FGame->IsOutstanding(TRequest::IsStarted))
        FGame->RequestIsStarted();
}

// Rest times are updated first, because OnPositions may lead to a table whose lies depend on them.
// Without At the places count as arriving now; RollBalls passes a later time to keep the playback
// even.
void TSitzung::PositionsArrived(std::optional<std::int64_t> Step, std::optional<std::int64_t> At) {
    PositionsRead();
    std::vector<TBallPos> positions;
    const int count = std::min(FGame->GetPlayerCount(), Protokoll::MaxPlayers);
    positions.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        positions.push_back(FGame->GetPlayer(i).Pos);
    // Places with a step number are filed by the server's step, others by the time they arrived.
    if (Step)
        FVerlauf.ReceiveStep(*Step, positions, At.value_or(FClock()));
    else
        FVerlauf.Receive(positions, FClock());
    if (OnPositions)
        OnPositions(FClock());
}

// Notes since when each ball has been lying still. The comparison is exact, so the smallest move
// starts the time again. Since at 0 marks a row that was just added, which takes the present place
// and time.
void TSitzung::PositionsRead() {
    const std::int64_t now = FClock();
    const int count = FGame->GetPlayerCount();
    FConn.Rest.resize(std::size_t(count));
    for (int i = 1; i <= count; ++i) {
        TRest& rest = FConn.Rest[std::size_t(i - 1)];
        const TBallPos pos = FGame->GetPlayer(i).Pos;
        if (rest.Since == 0 || rest.Pos.X != pos.X || rest.Pos.Y != pos.Y)
            rest = {pos, now};
    }
}

// Acts on the change, not on the state: when the hole or the round has just ended, the strokes are
// asked for anew. The flags for strokes read fall back as soon as a new round clears the state, so
// old results do not show in it.
void TSitzung::HoleRepliesRead() {
    const bool finished = FGame->GetFinished();
    const bool over = FGame->GetRoundOver();
    // The strokes the result shows are read after the news.
    if ((finished && !FConn.WasFinished) || (over && !FConn.WasRoundOver))
        FConn.ShotsAskedAt = -1;
    if (!finished)
        FConn.FinishedStrokesRead = false;
    if (!over)
        FConn.RoundStrokesRead = false;
    FConn.WasFinished = finished;
    FConn.WasRoundOver = over;
}

bool TSitzung::OnHole(TBallPos Pos) const {
    const TSpielfeld& course = FGame->GetCourse();
    if (!Pushed())
        return course.IsHoleAt(Pos.X, Pos.Y); // whole pixels, as the server truncates
    // Pushed places are rounded to hundredths: the ball lies within half of one of them.
    constexpr double half = 0.005;
    // A pushed 12.34 may stand for anything from 12.335 to 12.345. The four corners of that square
    // are tried and one on the hole is enough, so a ball near the rim is not taken for one beside
    // it.
    for (const double dx : {-half, half})
        for (const double dy : {-half, half})
            if (course.IsHoleAt(Pos.X + dx, Pos.Y + dy))
                return true;
    return false;
}

// Judges a ball from the best evidence at hand. With pushes it is the ball state the server sent;
// without them it is the finished flag for the own ball and the time at rest for the others.
// Player is passed in because TableAt later replaces its place by the drawn one, which must not be
// judged.
TSitzung::TLie TSitzung::LieOf(int Index, const TMitspieler& Player) const {
    if (!FGame || Index < 1 || Index > FGame->GetPlayerCount() || !FGame->GetCourse().HasHole())
        return TLie::Open;
    if (!OnHole(Player.Pos)) {
        // The state says done and the ball is not on the hole, so it was taken up where it lay.
        if (Pushed())
            return Player.Ball == Protokoll::BallHoled ? TLie::Lifted : TLie::Open;
        // A lifted player never gets the right to shoot back.
        if (Index == FGame->GetOwnIndex())
            return FGame->GetFinished() && !FGame->GetCanShoot() ? TLie::Lifted : TLie::Open;
        // Other players' finished flags are not known without pushes, so a lifted ball shows only
        // when the round is over. One without strokes is left out.
        return FGame->GetRoundOver() && Player.Shots > 0 ? TLie::Lifted : TLie::Open;
    }
    if (Pushed())
        return Player.Ball == Protokoll::BallHoled ? TLie::Holed : TLie::Open;
    // The server ends a round only when every joined player has holed out,
    // whichever of the confirmations below has not come in yet.
    if (FGame->GetRoundOver())
        return TLie::Holed;
    if (Index == FGame->GetOwnIndex())
        return FGame->GetFinished() ? TLie::Holed : TLie::Open;
    if (std::size_t(Index) > FConn.Rest.size())
        return TLie::Open;
    const TRest& rest = FConn.Rest[std::size_t(Index - 1)];
    // Lying on the hole is not enough, as a ball may be rolling across it; it has to have stayed
    // for HoleRestMs.
    return rest.Since != 0 && FClock() - rest.Since >= HoleRestMs ? TLie::Holed : TLie::Open;
}

bool TSitzung::IsHoled(int Index) const {
    return FGame && LieOf(Index, FGame->GetPlayer(Index)) == TLie::Holed;
}

bool TSitzung::IsLifted(int Index) const {
    return FGame && LieOf(Index, FGame->GetPlayer(Index)) == TLie::Lifted;
}

// No value until the strokes have been read after the finish, so that a result is not shown with
// the last stroke missing.
std::optional<int> TSitzung::OwnLiftedStrokes() const {
    if (!FGame || !(FConn.FinishedStrokesRead || Pushed()) || !IsLifted(FGame->GetOwnIndex()))
        return std::nullopt;
    return FGame->GetOwnPlayer().Shots;
}

std::optional<int> TSitzung::OwnHoledStrokes() const {
    // Pushed strokes come before the ball states of the same step: always current.
    if (!FGame || !(FConn.FinishedStrokesRead || Pushed()) || !IsHoled(FGame->GetOwnIndex()))
        return std::nullopt;
    return FGame->GetOwnPlayer().Shots;
}

bool TSitzung::RoundOver() const {
    // Pushed strokes are current; the score card asked for at the round's end is awaited.
    return FGame && FPhase == TPhase::Game && FGame->GetRoundOver() &&
           (FConn.RoundStrokesRead || (Pushed() && !FGame->IsOutstanding(TRequest::Card)));
}

TTisch TSitzung::Table() const {
    return TableAt(double(FClock()));
}

// Combines two sources: places from the playback at Now, all else from the client as it stands.
// The number of players follows the playback, which may lag behind the client's list. Outside the
// game and watching the table is empty.
TTisch TSitzung::TableAt(double Now) const {
    TTisch table;
    if (!FGame || (FPhase != TPhase::Game && FPhase != TPhase::Watching))
        return table;
    const std::vector<TBallPos> drawn = FVerlauf.At(Now);
    table.Players.reserve(drawn.size());
    table.Holed.reserve(drawn.size());
    table.Lifted.reserve(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // The client counts players from 1, the table from 0; Own is shifted in the same way
        // below.
        TMitspieler player = FGame->GetPlayer(int(i) + 1);
        // As the server has the ball, before the drawn place replaces it.
        const TLie lie = LieOf(int(i) + 1, player);
        table.Holed.push_back(lie == TLie::Holed);
        table.Lifted.push_back(lie == TLie::Lifted);
        player.Pos = drawn[i];
        table.Players.push_back(std::move(player));
    }
    if (FGame->HasOwnPlayer()) {
        table.Own = FGame->GetOwnIndex() - 1;
        // Shots sent since the strokes were last read are not in the server's figure yet. If 4 was
        // read when 3 shots had been taken and the count is now 5, the table shows 6.
        const std::uint64_t since = FGame->GetShotsTaken() - FConn.ShotsTakenAtRead;
        if (std::size_t(table.Own) < table.Players.size()) {
            std::int32_t& shots = table.Players[std::size_t(table.Own)].Shots;
            // The server's figure may be anything: no overflow past it.
            const std::int64_t sum = std::int64_t(shots) + std::int64_t(std::min<std::uint64_t>(since, 1000));
            // The sum is made in 64 bits and cut to the largest int32, so a huge figure stays put
            // instead of turning negative.
            shots = std::int32_t(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
        }
    }
    table.MayShoot = MayShoot();
    table.OwnHoledStrokes = OwnHoledStrokes();
    table.OwnLiftedStrokes = OwnLiftedStrokes();
    table.RoundOver = RoundOver();
    // Comes after the own strokes have been corrected, because the total builds on them.
    AddTotals(table);
    return table;
}

// A set of more than one hole: each total is the card's holes before this
// one and the strokes on this one as the table has them.
void TSitzung::AddTotals(TTisch& Table) const {
    // A single hole needs no sum, so Total is left untouched there.
    const std::optional<TKarte>& card = FGame->GetCard();
    if (!card || card->Holes < 2)
        return;
    for (TMitspieler& p : Table.Players) {
        // A player without a row, such as one who has just come, gets this hole's strokes as the
        // total.
        const TKarte::TZeile* row = card->Row(p.Name);
        // On hole 3 with 3 and 2 strokes before it and 4 so far, h runs over 0 and 1 and the total
        // is 9. The card's own entry for the current hole is passed over, since it would count
        // these strokes twice.
        std::int64_t sum = p.Shots;
        if (row)
            for (int h = 0; h + 1 < card->Hole && h < int(row->Strokes.size()); ++h)
                if (row->Strokes[std::size_t(h)] != TKarte::Unplayed)
                    sum += row->Strokes[std::size_t(h)];
        p.Total = std::int32_t(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    }
}

// A tick that sent nothing is not noted; it has no reply to wait for and would take up one of the
// polls allowed in flight.
void TSitzung::EndTick(std::uint64_t SentBefore) {
    if (FGame && FGame->GetSentCount() > SentBefore)
        FConn.TickEnds.push_back(FGame->GetSentCount());
}

// Replies are measured by the oldest one outstanding, so a server that answers some requests but
// gets stuck on one is noticed as well. Both ways out can drop FGame, which OnTick tests
// afterwards.
void TSitzung::CheckTimeOut() {
    const std::int64_t now = FClock();
    const bool replyLate =
        FGame->GetOutstanding() > 0 && now - FGame->GetOldestSentAt() >= FOptions.ReplyTimeoutMs;
    // Join pressed while the connection is still being made: that wait is bounded too.
    const bool linkLate =
        FPhase == TPhase::Joining && !FGame->IsConnected() && now - FJoinPressedAt >= FOptions.ReplyTimeoutMs;
    // In a reconnect the limit ends this attempt and not the session; the next one follows while
    // the window lasts.
    if (FPhase == TPhase::Reconnecting && (replyLate || !FGame->IsConnected()) &&
        now - FJoinPressedAt >= FOptions.ReplyTimeoutMs) {
        Reconnect(QT_TRANSLATE_NOOP("Meldung", "Die Verbindung zum Server ist abgebrochen."));
        return;
    }
    if (replyLate || linkLate)
        GiveUp(
            QCoreApplication::translate(
                "Meldung",
                "Der Server hat nicht innerhalb von %1 Sekunden geantwortet, die Verbindung wurde getrennt.")
                .arg(FOptions.ReplyTimeoutMs / 1000.0)
                .toStdString());
}

// Ends the connection and reports why. During a redirected join the way back is the server the
// player came from, with a message naming the table; in other cases it is the login.
void TSitzung::GiveUp(const std::string& Message) {
    if (!FGame)
        return;
    if (FFollowedFrom && FPhase == TPhase::Joining) {
        const QString table = QString::fromStdString(FTable);
        const QString server = QString::fromStdString(Address());
        // A failed link with a reason and one without are worded differently. A link that did
        // stand means the refusal came later, and Message then carries the reason.
        const std::string& reason = FGame->GetLinkMessage();
        if (FGame->GetLink() == TClient::TLink::Failed && reason.empty())
            FollowFailed(QCoreApplication::translate(
                             "Meldung", "Der Tisch „%1“ ist auf dem Server %2, der nicht erreichbar ist.")
                             .arg(table, server)
                             .toStdString());
        else if (FGame->GetLink() == TClient::TLink::Failed)
            FollowFailed(QCoreApplication::translate("Meldung", "Der Tisch „%1“ ist auf dem Server %2, der "
                                                                "nicht erreichbar ist: %3")
                             .arg(table, server, QString::fromStdString(reason))
                             .toStdString());
        else
            FollowFailed(QCoreApplication::translate("Meldung", "Der Tisch „%1“ ist auf dem Server %2, doch "
                                                                "dort ging es nicht weiter: %3")
                             .arg(table, server, InLanguage(Message))
                             .toStdString());
        return;
    }
    // Taken off before Disconnect, so that closing does not come back through LinkChanged as
    // another loss and start this over.
    FGame->OnError = nullptr;
    FGame->OnLinkChanged = nullptr;
    FGame->OnReply = nullptr;
    FGame->OnPushed = nullptr;
    FGame->OnNotice = nullptr;
    FGame->Disconnect("Verbindung vom Spieler getrennt.");
    Retire();
    FAwaitingPassword = false;
    SetPhase(TPhase::Login);
    // Told after the phase has changed, so the receiver finds the session already at the login and
    // may connect again.
    if (OnMessage)
        OnMessage(Message);
}

// Meant for the final states alone; what is neither a refused greeting nor a refused join is
// reported as a game already running.
std::string TSitzung::RefusalMessage() const {
    switch (FGame->GetState()) {
    case P::StHelloRefused:
        if (FGame->GetServerVersion().empty())
            return QT_TRANSLATE_NOOP("Meldung", "Der Server hat die Begr\u00fc\u00dfung abgelehnt.");
        return QCoreApplication::translate("Meldung", "Der Server spricht eine andere Protokollversion (%1).")
            .arg(QString::fromStdString(FGame->GetServerVersion()))
            .toStdString();
    case P::StJoinRefused:
        if ("51 " + FGame->GetRefusal() == Protokoll::ReplyServerFull)
            return QCoreApplication::translate(
                       "Meldung",
                       "Der Server ist voll: alle %1 Plätze sind besetzt. Bitte später noch einmal anmelden.")
                .arg(Protokoll::MaxPlayers)
                .toStdString();
        if ("51 " + FGame->GetRefusal() == Protokoll::ReplyTooManyFromAddress)
            return QT_TRANSLATE_NOOP("Meldung",
                                     "Von dieser Adresse spielen schon so viele mit, wie der Server "
                                     "erlaubt. Bitte sp\u00e4ter noch einmal anmelden.");
        if ("51 " + FGame->GetRefusal() == Protokoll::ReplyServerBusy)
            return QT_TRANSLATE_NOOP("Meldung",
                                     "Der Server h\u00e4lt gerade alle Pl\u00e4tze f\u00fcr Spieler "
                                     "frei, die zur\u00fcckkommen. Bitte sp\u00e4ter noch einmal "
                                     "anmelden.");
        // The beginning has to match its entry in InLanguage to the letter, or the message stays
        // untranslated; the same holds for the other messages joined from two parts.
        return "Der Server hat die Anmeldung abgelehnt: " + FGame->GetRefusal() + ".";
    default:
        return QT_TRANSLATE_NOOP("Meldung",
                                 "Das Spiel l\u00e4uft bereits, ein Mitspielen ist nicht mehr m\u00f6glich.");
    }
}

std::string TSitzung::NicknameMessage() const {
    // The nickname is Latin-1, the message UTF-8.
    const QString name = Protokoll::FromWire(FNickname);
    // Used right after the refusal and again from KeptAnswered, so the reason is read from the
    // client instead of being passed along.
    if ("51 " + FGame->GetRefusal() == Protokoll::ReplyNicknameTaken)
        return QCoreApplication::translate(
                   "Meldung", "Der Spitzname „%1“ ist schon vergeben. Bitte einen anderen wählen.")
            .arg(name)
            .toStdString();
    return QCoreApplication::translate(
               "Meldung", "Der Server erlaubt den Spitznamen „%1“ nicht. Bitte einen anderen wählen.")
        .arg(name)
        .toStdString();
}

// Must run before the client is retired, since both the kind of loss and its reason come from
// there. Failed means no connection came about, the other case that one broke off.
std::string TSitzung::LinkMessage() const {
    const std::string& reason = FGame->GetLinkMessage();
    const bool failed = FGame->GetLink() == TClient::TLink::Failed;
    if (reason.empty())
        return failed ? QT_TRANSLATE_NOOP("Meldung", "Der Server ist nicht erreichbar.")
                      : QT_TRANSLATE_NOOP("Meldung", "Die Verbindung zum Server ist abgebrochen.");
    return (failed ? "Der Server ist nicht erreichbar: " : "Die Verbindung zum Server ist abgebrochen: ") +
           reason;
}
