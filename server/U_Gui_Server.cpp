/*
 * Runs the server inside a Qt window. Start builds FServer from FOptions, joins its loop to Qt's
 * through FDrive, starts the tick FTakt and, if wanted, the announcement; Reset and the destructor
 * take these down in reverse, the server last. Log lines go to FLog, which stores them at once but
 * redraws the view in batches, and holds new ones back while the view has the focus. Further
 * timers poll the current hole, the store's reports and the announcement. FServer is null while no
 * server runs, so the slots that use it test it first.
 */
#include "U_Gui_Server.h"

#include "U_Ansage.h"
#include "U_Einladefenster.h"
#include "U_Formular.h"
#include "U_Headless.h"
#include "U_Kurs.h"
#include "U_Puttzentrale.h"
#include "U_Tischfenster.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QTextCursor>

#include <algorithm>

namespace {

// The form is laid out for an outer size of 311 x 271.
constexpr int OuterWidth = 311;
constexpr int OuterHeight = 271;

bool CaptionsFit(std::initializer_list<QPushButton*> Buttons) {
    return std::all_of(Buttons.begin(), Buttons.end(),
                       [](QPushButton* b) { return b->sizeHint().width() <= b->width(); });
}

// The form was drawn for a narrower face than ours: condense the font until
// every caption fits its button as the current style draws it.
void FitCaptions(QWidget& Form, std::initializer_list<QPushButton*> Buttons) {
    QFont font = Form.font();
    // The buttons inherit the form's font, so each setFont changes their size hints for the next
    // test. At most six stretches are tried, 95 down to 70, and the last one stays whether or not
    // it was enough.
    for (int stretch = 95; !CaptionsFit(Buttons) && stretch >= 70; stretch -= 5) {
        font.setStretch(stretch);
        Form.setFont(font);
    }
}

// The port the next Start listens on, or, while running, the one it does.
QString StartCaption(std::uint16_t Port) {
    // Port 0 lets the system choose. After a start the caller passes the port really in use, so
    // this wording shows only while no server runs.
    if (Port == 0)
        return QCoreApplication::translate("TForm1", "Starte Server (freier Port)");
    return QCoreApplication::translate("TForm1", "Starte Server (Port %1)").arg(Port);
}

// Picks the wording by the error's dynamic type; the first match wins, so the order counts where
// one type derives from another. An error of no listed type still shows its own text.
QString StartFailure(const std::exception& Error, std::uint16_t Port, const std::string& Course) {
    const QString detail = QString::fromStdString(Error.what());
    if (dynamic_cast<const TPasswordFileError*>(&Error))
        return QCoreApplication::translate("TForm1", "Der Server kann nicht gestartet werden.\n\n%1")
            .arg(detail);
    if (dynamic_cast<const TServerError*>(&Error))
        return QCoreApplication::translate("TForm1",
                                           "Der Server kann nicht gestartet werden: Port %1 ist belegt oder "
                                           "kann nicht geöffnet werden.\n\n%2")
            .arg(Port)
            .arg(detail);
    if (dynamic_cast<const TCourseError*>(&Error))
        return QCoreApplication::translate(
                   "TForm1", "Der Server kann nicht gestartet werden: Der Kurs \u201e%1\u201c fehlt oder "
                             "kann nicht gelesen werden.\n\n%2")
            .arg(QString::fromStdString(Course), detail);
    return QCoreApplication::translate("TForm1", "Der Server kann nicht gestartet werden.\n\n%1").arg(detail);
}

} // namespace

// Tells the log when its view gains or loses the keyboard focus, without the view having to be
// subclassed.
class TLogList::TFocusWatch : public QObject {
public:
    explicit TFocusWatch(TLogList& Log) : FLog(Log) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::FocusIn)
            FLog.Reading(true);
        else if (Event->type() == QEvent::FocusOut)
            FLog.Reading(false);
        // The base class answers false, so the view still handles the focus event itself.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TLogList& FLog;
};

TLogList::TLogList(QPlainTextEdit* View) : FView(View), FWatch(std::make_unique<TFocusWatch>(*this)) {
    FFlushTimer.setSingleShot(true);
    // The view is the connection's context object: once it is destroyed, a timeout no longer calls
    // Flush.
    QObject::connect(&FFlushTimer, &QTimer::timeout, FView, [this] { Flush(); });
    // Keep reads the elapsed time, so the clock has to run before the first line comes.
    FSinceFlush.start();
    FView->installEventFilter(FWatch.get());
}

TLogList::~TLogList() {
    // The view has to be alive here. In the window it is: FLog is a member, and members go before
    // the QWidget base deletes the child widgets.
    FView->removeEventFilter(FWatch.get());
}

void TLogList::Add(std::string_view Line) {
    Keep(Line, true);
}

void TLogList::AddOfKind(std::string_view Line, TKind Kind) {
    // A line refused here is not stored and cannot come back later, whereas ShowEventsOnly merely
    // hides stored lines. Lines given to Add skip this test and count as events.
    if (Wants(Kind))
        Keep(Line, Kind == TKind::Event);
}

void TLogList::ShowEventsOnly(bool On) {
    if (On == FEventsOnly)
        return;
    FEventsOnly = On;
    // Redraws at once, even during reading, and then with every stored line that passes the
    // filter.
    Show(FReading);
}

// FLines and FEvents run in parallel, one entry each per line, and have to grow and shrink
// together. FBytes is the sum of text size plus LineCost over the lines held, so the same amount
// must come off when a line leaves.
void TLogList::Keep(std::string_view Line, bool Event) {
    std::string text;
    AppendLogText(text, Line);
    FBytes += text.size() + LineCost;
    FLines.push_back(std::move(text));
    FEvents.push_back(Event);
    // The oldest lines go until both limits hold. Even a single line above MaxBytes ends the loop,
    // as an empty list brings FBytes back to 0.
    while (FLines.size() > std::size_t(MaxLines) || FBytes > MaxBytes) {
        FBytes -= FLines.front().size() + LineCost;
        FLines.pop_front();
        FEvents.pop_front();
    }
    FChanged = true;
    // A running timer is left alone, otherwise a steady stream of lines would keep pushing the
    // redraw back. While the view is being read nothing is scheduled; FChanged remembers that
    // there is news.
    if (!FFlushTimer.isActive() && !FReading) {
        // The first line after a quiet spell shows on the next pass of the
        // event loop; under load the updates come every FlushInterval.
        const qint64 wait = FlushInterval - FSinceFlush.elapsed();
        FFlushTimer.start(int(std::clamp<qint64>(wait, 0, FlushInterval)));
    }
}

void TLogList::Flush() {
    // Reading also calls this directly, so a timer may still be pending.
    FFlushTimer.stop();
    FSinceFlush.restart();
    if (FChanged && !FReading)
        Show(false);
}

void TLogList::Show(bool All) {
    const auto shown = [&](std::size_t I) { return !FEventsOnly || FEvents[I]; };
    // From the newest back, TailLines of the lines shown (all of them while reading).
    std::size_t from = FLines.size();
    // Hidden lines are passed over without being counted. Were TailLines 2 and the lines event,
    // poll, event, poll, event, the walk would stop at index 2 and show the two events from there
    // on.
    for (std::size_t n = 0; from > 0 && (All || n < std::size_t(TailLines));) {
        --from;
        n += shown(from);
    }
    // Adds up the text first, with one byte per line for its break, so the string is allocated
    // once.
    std::size_t size = 0;
    for (std::size_t i = from; i < FLines.size(); ++i)
        size += shown(i) ? FLines[i].size() + 1 : 0;
    std::string text;
    text.reserve(size);
    for (std::size_t i = from; i < FLines.size(); ++i) {
        if (!shown(i))
            continue;
        if (!text.empty())
            text.push_back('\n');
        text.append(FLines[i]);
    }
    FView->setPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // setPlainText puts the cursor back at the start; moving it to the end scrolls to the newest
    // line.
    FView->moveCursor(QTextCursor::End);
    FChanged = false;
}

void TLogList::Reading(bool On) {
    if (On == FReading)
        return;
    // Set before Flush, which does not draw while FReading is true. On leaving, Flush redraws the
    // short tail only if lines came in meanwhile.
    FReading = On;
    if (On) {
        FFlushTimer.stop();
        Show(true);
    } else {
        Flush();
    }
}

// Empties the list and the view; the level, the events filter and the reading state stay as they
// are.
void TLogList::Clear() {
    FFlushTimer.stop();
    FLines.clear();
    FEvents.clear();
    FBytes = 0;
    FChanged = false;
    FView->clear();
}

TForm1::TForm1(QWidget* Parent) : TForm1(TOptions{}, Parent) {}

TForm1::TForm1(const TOptions& Options, QWidget* Parent)
    : QWidget(Parent), B_StartServer(new QPushButton(StartCaption(Options.Port), this)),
      B_ResetServer(new QPushButton(tr("Reset"), this)), M_Protokoll(new QPlainTextEdit(this)),
      C_NurEreignisse(new QCheckBox(tr("Nur Ereignisse"), this)), L_Bahn(new QLabel(this)),
      B_Einladen(new QPushButton(tr("Einladen"), this)), B_Tische(new QPushButton(tr("Tische"), this)),
      FOptions(Options), FLog(std::make_unique<TLogList>(M_Protokoll)) {
    FLog->SetLevel(Options.Log);
    // The course's reasons in the start failure's message, in the window's language.
    TCourseError::SetTranslate(
        [](const char* German) { return QCoreApplication::translate("Kurs", German).toStdString(); });
    ShowTitle(Options.Port);
    setFont(Protokoll::FormFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setMinimumSize(Protokoll::ClientSize(OuterWidth, OuterHeight));
    resize(Protokoll::ClientSize(OuterWidth, OuterHeight));
    move(419, 216);
    const QSize kept =
        QSettings(SettingsPath(), QSettings::IniFormat).value(QStringLiteral("Fenster/Groesse")).toSize();
    // Without a stored value the size is invalid and the default stays. A stored one is raised to
    // the minimum in each direction: 250 x 400 against a minimum of 300 x 240 becomes 300 x 400.
    if (kept.isValid())
        resize(kept.expandedTo(minimumSize()));

    B_StartServer->setGeometry(80, 16, 129, 25);
    B_ResetServer->setGeometry(80, 48, 129, 25);
    B_Einladen->setGeometry(216, 16, 81, 25);
    B_Einladen->setEnabled(false);
    B_Einladen->setAccessibleName(tr("Mitspieler einladen"));
    B_Tische->setGeometry(216, 48, 81, 25);
    B_Tische->setAccessibleName(tr("Tische zeigen"));
    C_NurEreignisse->setGeometry(16, 80, 257, 18);
    // Events only from the start when polls are not even logged (--log events).
    C_NurEreignisse->setChecked(Options.Log == TLog::TLevel::Events);
    C_NurEreignisse->setEnabled(Options.Log != TLog::TLevel::Events);
    // The box was set before toggled is connected, so the log has to be told its first state by
    // hand.
    FLog->ShowEventsOnly(C_NurEreignisse->isChecked());
    connect(C_NurEreignisse, &QCheckBox::toggled, this, [this](bool On) { FLog->ShowEventsOnly(On); });
    B_StartServer->setAccessibleName(tr("Server starten"));
    B_ResetServer->setAccessibleName(tr("Server zurücksetzen"));
    M_Protokoll->setAccessibleName(tr("Protokoll"));
    C_NurEreignisse->setAccessibleName(tr("Nur Ereignisse zeigen"));
    L_Bahn->setAccessibleName(tr("Kurs und Bahn"));
    // The hole changes with a START from any player: looked at a few times a second.
    auto* holeTimer = new QTimer(this);
    connect(holeTimer, &QTimer::timeout, this, &TForm1::ShowHole);
    holeTimer->start(250);
    M_Protokoll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    M_Protokoll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    M_Protokoll->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on from the log to the next widget, and the loss of focus ends its reading state.
    M_Protokoll->setTabChangesFocus(true);
    M_Protokoll->setUndoRedoEnabled(false); // a flood would fill the undo stack

    // Compares captions with the buttons' real widths, so it has to follow the setGeometry calls.
    FitCaptions(*this, {B_StartServer, B_ResetServer});
    // Qt holds back the resize event of a hidden window until it is shown, so the first layout is
    // made directly.
    LayOut();

    setTabOrder(B_StartServer, C_NurEreignisse);
    setTabOrder(C_NurEreignisse, M_Protokoll);
    setTabOrder(M_Protokoll, B_ResetServer);

    connect(B_StartServer, &QPushButton::clicked, this, &TForm1::B_StartServerClick);
    connect(B_ResetServer, &QPushButton::clicked, this, &TForm1::B_ResetServerClick);
    connect(B_Einladen, &QPushButton::clicked, this, &TForm1::B_EinladenClick);
    connect(B_Tische, &QPushButton::clicked, this, &TForm1::B_TischeClick);
    connect(&FAnsageTakt, &QTimer::timeout, this, &TForm1::TickAnsage);
    // Runs from the window's creation on, so the store's reports reach the log even while no
    // server is started.
    connect(&FAblageTakt, &QTimer::timeout, this, [this] {
        if (FOptions.Store)
            PassReports(*FOptions.Store, *FLog);
    });
    FAblageTakt.start(100);

    FMessage = [this](const QString& Text) {
        QMessageBox::critical(this, QStringLiteral("Puttzentrale"), Text);
    };
}

// The tick stops first, then the server goes before the log it writes into;
// closing reports no disconnects.
TForm1::~TForm1() {
    FAnsage.reset();
    FTakt.Stop();
    if (FServer)
        FServer->SaveTables(); // closing the window is a clean stop: the games are kept
    // The drive is built on the loop inside the server's transport, so it goes before the server.
    FDrive.reset();
    FServer.reset();
}

void TForm1::B_StartServerClick() {
    TPuttzentrale::TOptions options;
    options.Port = FOptions.Port;
    options.CoursePath = FOptions.CoursePath.empty() ? CoursePath() : FOptions.CoursePath;
    options.RejoinGrace = FOptions.RejoinGrace;
    options.Rules = FOptions.Rules;
    options.Limits = FOptions.Limits;
    options.Access = FOptions.Access;
    options.Tables = FOptions.Tables;
    options.Store = FOptions.Store;
    // Whatever throws in here leaves the window as it was: no server, Start still enabled, and the
    // reason in a message. A web port that cannot be opened counts as a failed start as well.
    try {
        FServer = std::make_unique<TPuttzentrale>(FLog.get(), options);
        if (FOptions.Web.On)
            OpenWebPort(FServer->Transport(), FOptions.Web, options.ListenOn);
    } catch (const std::exception& e) {
        // Needed when OpenWebPort throws, for by then the server exists and its port is open.
        FServer.reset();
        ShowMessage(StartFailure(e, options.Port, options.CoursePath));
        return;
    }
    // From here on Qt's event loop serves the server's connections.
    FDrive = std::make_unique<TQtSchleife>(FServer->Transport().Loop());
    FLog->Add(LogText(QT_TRANSLATE_NOOP("Log", "Server ist gestartet")));
    if (FServer->Transport().WebPort() != 0)
        FLog->Add(FServer->Transport().ListenReport());
    // Asks the transport and not FOptions: with port 0 configured, only the transport knows which
    // one was chosen.
    B_StartServer->setText(StartCaption(FServer->Transport().ListeningPort()));
    ShowTitle(FServer->Transport().ListeningPort());
    FitCaptions(*this, {B_StartServer, B_ResetServer});
    B_StartServer->setEnabled(false);
    B_ResetServer->setEnabled(true);
    B_Einladen->setEnabled(true);
    FTakt.Start(*FServer);
    // Called whenever the server wants the figures, so it gets the tick's current values.
    FServer->SetStepCounter([this] { return std::pair{FTakt.Steps(), FTakt.Late()}; });
    if (FOptions.Store)
        FLog->Add(LogText(QT_TRANSLATE_NOOP("Log", "Datenbank: %1 (%2)"),
                          {FOptions.Store->Address().Shown(), TAblage::StateWord(FOptions.Store->State())}));
    ShowHole();
    if (FOptions.Announce) {
        FAnsage = std::make_unique<TAnsage>(TAnsage::Of(*FServer, !FOptions.Access.PasswordFile.empty()));
        FAnsageTakt.start(1000);
        // The first tick comes at once, so its log lines need not wait a second for the timer.
        TickAnsage();
    }
}

// Reads the server's figures afresh on each call. The table counts as private as soon as a
// password file is configured.
void TForm1::TickAnsage() {
    if (!FAnsage || !FServer)
        return;
    for (const std::string& line :
         FAnsage->Tick(TAnsage::Of(*FServer, !FOptions.Access.PasswordFile.empty())))
        FLog->Add(line);
}

void TForm1::B_ResetServerClick() {
    FAnsageTakt.stop();
    FAnsage.reset();
    FTakt.Stop();
    // Reset is a fresh start: no table comes back at the next Start (the results stay).
    if (FServer && FOptions.Store)
        for (const TSpieltisch* table : FServer->Tables())
            FOptions.Store->Forget(table->Name());
    FDrive.reset();
    FServer.reset();
    // Back to the configured port: with 0 set, a caption naming the chosen port returns to the one
    // for a free port.
    B_StartServer->setText(StartCaption(FOptions.Port));
    ShowTitle(FOptions.Port);
    B_ResetServer->setEnabled(false);
    B_StartServer->setEnabled(true);
    B_Einladen->setEnabled(false);
    // Comes after the server is gone, so lines it logs while shutting down are cleared as well.
    FLog->Clear();
    ShowHole();
}

void TForm1::B_EinladenClick() {
    if (!FServer)
        return;
    // Built anew for each click, so it lists the machine's addresses as they are now.
    auto* dialog =
        new TEinladefenster(ReachableAddresses(QNetworkInterface::allAddresses()),
                            FServer->Transport().ListeningPort(), this, FServer->Transport().WebPort());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, unlike exec, and the dialog deletes itself when closed.
    dialog->open();
}

void TForm1::B_TischeClick() {
    // Made at the first click and kept from then on. It gets a function, not a pointer, because
    // each Start makes another server and Reset leaves none; the function then returns null.
    if (!FTische)
        FTische = new TTischfenster([this] { return FServer.get(); }, this);
    FTische->Refresh();
    FTische->show();
    FTische->raise();
    FTische->activateWindow();
}

void TForm1::ShowHole() {
    // Made here, not taken from the server's log text, so it speaks the window's language.
    QString text = tr("Kurs: wird beim Start geladen");
    if (FServer) {
        const TBahn& hole = FServer->CurrentHole();
        text = tr("Kurs \u201E%1\u201C \u00B7 Bahn %2 von %3 \u00B7 Par %4 \u00B7 %5")
                   .arg(QString::fromStdString(FServer->Set().Title()))
                   .arg(FServer->HoleIndex() + 1)
                   .arg(FServer->Set().Count())
                   .arg(hole.Par)
                   .arg(QString::fromStdString(hole.Name));
    }
    // The timer calls this four times a second; setting the text only on a change spares the label
    // needless updates.
    if (L_Bahn->text() != text)
        L_Bahn->setText(text);
    // The tooltip holds the whole text where the window is too narrow for the label.
    L_Bahn->setToolTip(text);
}

void TForm1::ShowTitle(std::uint16_t Port) {
    setWindowTitle(Port == 0 ? tr("Puttzentrale \u2014 freier Port")
                             : tr("Puttzentrale \u2014 Port %1").arg(Port));
}

QString TForm1::SettingsPath() const {
    return FOptions.SettingsFile.isEmpty() ? Protokoll::SettingsFile(QStringLiteral("Puttzentrale"))
                                           : FOptions.SettingsFile;
}

// In a window of 300 x 240 with a label 16 high, top is 120 and the list gets 268 x 108. The lower
// bound of 1 keeps sizes positive in a very small window.
void TForm1::LayOut() {
    // The list takes what the buttons leave, as wide and as high as the window.
    // A line for the course set between the check box and the list.
    const int top = 100 + L_Bahn->sizeHint().height() + 4;
    L_Bahn->setGeometry(16, 100, std::max(1, width() - 32), L_Bahn->sizeHint().height());
    M_Protokoll->setGeometry(16, top, std::max(1, width() - 32), std::max(1, height() - top - 12));
    C_NurEreignisse->setGeometry(16, 80, std::max(1, width() - 32), 18);
}

void TForm1::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    LayOut();
}

void TForm1::closeEvent(QCloseEvent* Event) {
    // Stored under the key the constructor reads, and only on a close event: a window destroyed
    // without one leaves the earlier size in place.
    QSettings(SettingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Fenster/Groesse"), size());
    QWidget::closeEvent(Event);
}

void TForm1::ShowMessage(const QString& Text) {
    // Without a function in FMessage the text is dropped.
    if (FMessage)
        FMessage(Text);
}
