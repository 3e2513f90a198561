// The server window: start and reset buttons, the log list and the 50 ms
// motion timer. It owns the running TPuttzentrale and holds no game state.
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

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class QPlainTextEdit;
class QPushButton;
class TPuttzentrale;

// The log list of the window. Lines are collected and appended in one piece
// at most every FlushInterval ms, so a flood of requests costs one text
// update per interval instead of one per line. Only the newest MaxLines stay.
class TLogList : public TLog {
public:
    static constexpr int MaxLines = 10000;
    static constexpr int FlushInterval = 100;

    explicit TLogList(QPlainTextEdit* View);

    void Add(std::string_view Line) override;
    // Appends what is pending now.
    void Flush();
    // Empties the view and drops what is pending.
    void Clear();

private:
    void DropOldest();

    QPlainTextEdit* FView;
    std::deque<std::string> FPending; // never more than MaxLines
    QTimer FFlushTimer;
    QElapsedTimer FSinceFlush;
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort; // 0 picks a free port
        std::string CoursePath;                     // empty: CoursePath() at each Start
    };
    // Shows a failure to the operator; the default opens a message box.
    using TMessageSink = std::function<void(const QString& Text)>;

    explicit TForm1(QWidget* Parent = nullptr);
    explicit TForm1(const TOptions& Options, QWidget* Parent = nullptr);
    ~TForm1() override;

    void SetMessageSink(TMessageSink Sink) { FMessage = std::move(Sink); }

    // The running server, null while stopped.
    TPuttzentrale* Server() const { return FServer.get(); }
    TLogList& Log() { return *FLog; }

    QPushButton* B_StartServer;
    QPushButton* B_ResetServer;
    QPlainTextEdit* M_Protokoll;
    QTimer* Ti_BallMoving;

    void B_StartServerClick();
    void B_ResetServerClick();
    void Ti_BallMovingTimer();

private:
    void ShowMessage(const QString& Text);

    TOptions FOptions;
    TMessageSink FMessage;
    std::unique_ptr<TLogList> FLog;
    std::unique_ptr<TPuttzentrale> FServer; // declared after FLog: it writes into it
};
