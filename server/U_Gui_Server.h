// The server window: start and reset buttons, the log list and the 50 ms
// motion tick (TTakt). It owns the running TPuttzentrale and holds no game state.
//
//   state                  Start     Reset     timer   FServer
//   stopped (at start)     enabled   enabled   off     none
//   running                disabled  enabled   on      the server
//   stopped (after Reset)  enabled   disabled  off     none
//
// A Start that fails (port in use, course missing or unreadable) reports the
// reason through the message sink and changes nothing.
#pragma once

#include "U_Log.h"
#include "U_Protokoll.h"
#include "U_Puttzentrale.h"
#include "U_QtSchleife.h"
#include "U_Server.h"
#include "U_Takt.h"
#include "U_WebPort.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class TAnsage;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TTischfenster;

// The log list of the window. It keeps the newest lines, at most MaxLines of
// them and at most MaxBytes of text (each line counted with LineCost bytes
// for its record), every line made harmless by AppendLogText. The text
// box shows the newest TailLines of them, refreshed at most every
// FlushInterval ms, so a flood of requests costs one small text update per
// interval instead of laying out thousands of lines. While the operator reads
// in the box (it has the focus) it holds all kept lines and stands still.
class TLogList : public TLog {
public:
    static constexpr int MaxLines = 10000;
    static constexpr std::size_t MaxBytes = 2u << 20;
    static constexpr std::size_t LineCost = 32;
    static constexpr int FlushInterval = 100;
    static constexpr int TailLines = 200;

    explicit TLogList(QPlainTextEdit* View);
    ~TLogList() override;

    using TLog::Add;
    void Add(std::string_view Line) override;
    // Shows what has come now.
    void Flush();
    // Forgets every line and empties the box.
    void Clear();

    const std::deque<std::string>& Lines() const { return FLines; }
    // The box shows events only (the --log events view); the lines kept stay as they are.
    void ShowEventsOnly(bool On);
    bool EventsOnly() const { return FEventsOnly; }
    // The bytes the kept lines count against MaxBytes.
    std::size_t Bytes() const { return FBytes; }

protected:
    // Kept with its kind, so the box can show events only.
    void AddOfKind(std::string_view Line, TKind Kind) override;

private:
    class TFocusWatch;
    void Keep(std::string_view Line, bool Event);
    void Show(bool All);
    void Reading(bool On);

    QPlainTextEdit* FView;
    std::deque<std::string> FLines; // never more than MaxLines
    std::deque<bool> FEvents;       // per line: an event, not a poll
    bool FEventsOnly = false;
    std::size_t FBytes = 0; // text and LineCost of every kept line, never more than MaxBytes
    bool FChanged = false;  // lines came since the box was filled
    bool FReading = false;
    std::unique_ptr<TFocusWatch> FWatch;
    QTimer FFlushTimer;
    QElapsedTimer FSinceFlush;
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;                   // 0 picks a free port
        std::string CoursePath;                                       // empty: CoursePath() at each Start
        TLog::TLevel Log = TLog::TLevel::All;                         // --log
        std::int64_t RejoinGrace = TPuttzentrale::DefaultRejoinGrace; // seconds; 0: nobody is kept
        TRoundRules Rules{};                                          // --max-strokes, --shot-clock
        TServer::TLimits Limits{};                                    // the transport's limits for each Start
        QString SettingsFile;            // where the window's size is remembered; empty: the user's settings
        TPuttzentrale::TAccess Access{}; // players per address, password file
        TWebPortOptions Web{};           // --web-port, --web-root, --trusted-proxy
        TPuttzentrale::TTableLimits Tables{}; // more course sets, tables and players in all
        bool Announce = true;                 // on the local network while running (--no-announce: not)
        TAblage* Store = nullptr; // --database, opened by main: results and tables kept; null: nothing
    };
    // Shows a failure to the operator; the default opens a message box.
    using TMessageSink = std::function<void(const QString& Text)>;

    explicit TForm1(QWidget* Parent = nullptr);
    explicit TForm1(const TOptions& Options, QWidget* Parent = nullptr);
    ~TForm1() override;

    void SetMessageSink(TMessageSink Sink) { FMessage = std::move(Sink); }
    // Where the next Start keeps its records (U_Ablage.h); it outlives the window.
    void SetStore(TAblage* Store) { FOptions.Store = Store; }

    // The running server, null while stopped.
    TPuttzentrale* Server() const { return FServer.get(); }
    TLogList& Log() { return *FLog; }
    // The motion tick; it runs while the server does.
    const TTakt& Takt() const { return FTakt; }

    QPushButton* B_StartServer;
    QPushButton* B_ResetServer;
    QPlainTextEdit* M_Protokoll; // grows with the window
    QCheckBox* C_NurEreignisse;  // the list shows events only
    QLabel* L_Bahn;              // the course set and "Bahn 3 von 9 · Par 2 · Name"
    QPushButton* B_Einladen;     // while running: the addresses and their links
    QPushButton* B_Tische;       // the tables window (U_Tischfenster.h)

    void B_StartServerClick();
    void B_ResetServerClick();
    void B_EinladenClick();
    void B_TischeClick();
    // The tables window once Tische opened it, else null.
    TTischfenster* Tischfenster() const { return FTische; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void ShowMessage(const QString& Text);
    void ShowTitle(std::uint16_t Port);
    void LayOut();
    // The set and the current hole as the running server has them.
    void ShowHole();
    // The announcement's new figures and what it has to say for the log.
    void TickAnsage();
    QString SettingsPath() const;

    TOptions FOptions;
    TMessageSink FMessage;
    TTakt FTakt;
    std::unique_ptr<TLogList> FLog;
    std::unique_ptr<TPuttzentrale> FServer; // declared after FLog: it writes into it
    std::unique_ptr<TQtSchleife> FDrive;    // the server's loop in Qt's, while it runs
    TTischfenster* FTische = nullptr; // a window of its own, the form's child; asks for FServer each time
    std::unique_ptr<TAnsage> FAnsage; // while running, unless --no-announce
    QTimer FAnsageTakt;
    QTimer FAblageTakt; // the store's news into the log
};
