// Where the server writes its log lines: the window's list or standard output.
//
// A log line is UTF-8 text. Bytes from the wire are Latin-1 and enter a line
// through AppendWire, so "Jörg" reads the same in the window and on a
// terminal. Sinks that show lines to a person pass them through
// AppendLogText, which makes any line harmless: control bytes escaped, the
// length bounded.
#pragma once

#include "U_Sprache.h"

#include <cstddef>
#include <string>
#include <string_view>

class TLog {
public:
    // Polls are the requests a client repeats many times a second and that
    // change nothing (and refused shots); everything else is an event:
    // greetings, joins, starts, accepted shots, errors, closings.
    enum class TKind { Event, Poll };
    // What a sink keeps: "all" or "events" of the --log option.
    enum class TLevel { All, Events };
    // A line that needs the operator: a warning (one connection failed or
    // was refused) or an error (the server itself cannot go on as it should).
    enum class TPriority { Warning, Error };

    virtual ~TLog() = default;
    // One line, without a line end; an event.
    virtual void Add(std::string_view Line) = 0;

    void Add(std::string_view Line, TKind Kind) { AddOfKind(Line, Kind); }
    // A warning or an error: an event, kept at every level. A sink that can
    // mark lines (standard output read by the journal) overrides it.
    virtual void Report(std::string_view Line, TPriority Priority) {
        (void)Priority;
        Add(Line);
    }
    // Lets a writer skip building a line that would be dropped.
    bool Wants(TKind Kind) const { return Kind == TKind::Event || FLevel == TLevel::All; }
    void SetLevel(TLevel Level) { FLevel = Level; }

protected:
    // A sink that tells kinds apart itself overrides this; the default drops what the level does not want.
    virtual void AddOfKind(std::string_view Line, TKind Kind) {
        if (Wants(Kind))
            Add(Line);
    }

private:
    TLevel FLevel = TLevel::All;
};

// The syslog prefix journald reads at the start of a line: "<3>" for an
// error, "<4>" for a warning.
std::string_view PriorityPrefix(TLog::TPriority Priority);

// Whether the descriptor is the stream the journal gave this process
// ($JOURNAL_STREAM names its device and inode): only then are prefixes
// written, a terminal or a file gets the plain lines.
bool IsJournalStream(int Fd);

// The --log option's word; "all" for anything but "events".
TLog::TLevel LogLevel(std::string_view Word);

// The text a sink shows holds at most this many bytes besides the cut mark;
// a cut keeps the last MaxLogTail bytes (the peer a line names is at its end).
inline constexpr std::size_t MaxLogText = 1024;
inline constexpr std::size_t MaxLogTail = 48;

// Appends wire bytes (Latin-1) to a log line as UTF-8.
void AppendWire(std::string& Line, std::string_view Wire);

// Appends Line as it may be shown: valid UTF-8 of printable characters stays;
// control characters (C0, DEL, C1), bidi and other invisible format
// characters, a backslash and every byte that is no valid UTF-8 are written
// as \xNN (a backslash as \\). A longer text than MaxLogText bytes loses
// its middle, cut between characters, to the mark "… [N Bytes gekürzt] …",
// N counting Line's bytes left out.
void AppendLogText(std::string& Out, std::string_view Line);

// A log text written in German and marked QT_TRANSLATE_NOOP("Log", ...), in
// the server's language: the program installs its translator for it.
inline std::string LogText(const char* German, std::initializer_list<std::string_view> Args = {}) {
    return Protokoll::Translated("Log", German, Args);
}
