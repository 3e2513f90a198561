// The game protocol: plain text lines over one TCP connection per client.
//
// Every line ends with CR LF on the wire; text is Latin-1 (U_Namen.h). The
// server answers every request line with exactly one reply line, in the order
// the lines came, so a client need not wait: the client sends each tick's
// requests in one write and takes each reply as the answer to its oldest
// request still unanswered.
//
//   request                    replies
//   HELLO <version>            00 OK | ERROR-<server version>   (no code)
//   JOIN <nickname>            01 <colour> <course file>
//                              | 51 INVALID NICKNAME | 51 NICKNAME TAKEN | 51 SERVER FULL
//   GETMAP                     02 <course file>
//   GETCOLORS                  03 { <colour> }      one entry per occupied slot
//   GETPLAYERS                 04 { <name> }
//   START                      00 OK | 52 GAME STARTED
//   SHOT <x> <y>               00 OK | 53 BALL-IN-ACTION
//   GETPOSITIONS               05 { <x>,<y> }       whole pixels, truncated toward zero
//   CANSHOOT                   06 YES | 55 NO
//   ISFINISHED                 06 YES | 55 NO
//   GETSHOTS                   07 { <strokes> }
//   ISSTARTED                  06 YES | 55 NO
//   anything else              98 UNKNOWN-COMMAND
//
// A reply is two decimal digits, then nothing or one space and the text. List
// replies put one space before every entry; with no entry they are the bare
// code ("04"). All lists walk the slots in the same order.
//
// What the server answers (server/U_Puttzentrale.h has the whole rule set):
// - JOIN is accepted whether or not a round runs ("01"); a nickname must pass
//   CheckNickname ("51 INVALID NICKNAME"), and may not be held by another
//   connection's slot, compared byte for byte ("51 NICKNAME TAKEN"). A
//   connection's second JOIN renames its player. A JOIN with the nickname of
//   a player whose connection was lost during the game, within the grace
//   period, brings that player back with ball and strokes.
// - START begins a round ("00 OK") unless one runs ("52 GAME STARTED"): every
//   joined ball to the start point, strokes 0, everyone may shoot.
// - ISSTARTED: "06 YES" while a round runs. "55 NO" before the first START,
//   once every joined player has holed out (the round is over; balls and
//   strokes stay until the next START), and once the table has been empty
//   for the grace period.
// - ISFINISHED: "06 YES" when the asking connection's player has holed out,
//   or always on a course without a hole; otherwise "55 NO", also for a
//   connection without a player.
// - CANSHOOT "55 NO" and SHOT "53 BALL-IN-ACTION" for a player who holed out,
//   who has no slot, before START, or while the ball rolls.
//
// What the client builds on:
// - "51 NICKNAME TAKEN" and "51 INVALID NICKNAME" leave the connection as it
//   was, greeted, so another JOIN may follow on it; "51 SERVER FULL" and any
//   other refusal end the client's attempt.
// - A holed ball stays where it dropped, at rest on a hole pixel, in every
//   position list until the next START; a ball that rests on a hole pixel has
//   dropped. With its own copy of the course the client tells from the
//   positions who has holed out; ISFINISHED only speaks for the asking player.
// - In a running game ISSTARTED "55 NO" means the round is over; "06 YES"
//   again means someone's START began the next one.
// - A course without a hole pixel has no hole whatever a server answers to
//   ISFINISHED: an older server answers "06 YES" always.
#pragma once

#include "U_Namen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Protokoll {

inline constexpr std::string_view Version = "1.0";
inline constexpr std::uint16_t ServerPort = 3000;
inline constexpr std::string_view CourseFile = "test.bmp";
inline constexpr std::string_view LineEnd = "\r\n";

// Commands
inline constexpr std::string_view CmdHello = "HELLO";
inline constexpr std::string_view CmdJoin = "JOIN";
inline constexpr std::string_view CmdGetMap = "GETMAP";
inline constexpr std::string_view CmdGetColors = "GETCOLORS";
inline constexpr std::string_view CmdGetPlayers = "GETPLAYERS";
inline constexpr std::string_view CmdStart = "START";
inline constexpr std::string_view CmdShot = "SHOT";
inline constexpr std::string_view CmdGetPositions = "GETPOSITIONS";
inline constexpr std::string_view CmdCanShoot = "CANSHOOT";
inline constexpr std::string_view CmdIsFinished = "ISFINISHED";
inline constexpr std::string_view CmdGetShots = "GETSHOTS";
inline constexpr std::string_view CmdIsStarted = "ISSTARTED";

// Reply codes
inline constexpr int CodeOk = 0;
inline constexpr int CodeJoined = 1;
inline constexpr int CodeMap = 2;
inline constexpr int CodeColors = 3;
inline constexpr int CodePlayers = 4;
inline constexpr int CodePositions = 5;
inline constexpr int CodeYes = 6;
inline constexpr int CodeShots = 7;
inline constexpr int CodeHelloRefused = 50;
inline constexpr int CodeJoinRefused = 51;
inline constexpr int CodeGameStarted = 52;
inline constexpr int CodeBallInAction = 53;
inline constexpr int CodeNo = 55;
inline constexpr int CodeUnknownCommand = 98;

// Reply texts
inline constexpr std::string_view ReplyOk = "00 OK";
inline constexpr std::string_view ReplyVersionRefused = "ERROR-"; // followed by the server's version
inline constexpr std::string_view ReplyJoined = "01";             // + " " colour + " " course file
inline constexpr std::string_view ReplyMap = "02";                // + " " course file
inline constexpr std::string_view ReplyColors = "03";
inline constexpr std::string_view ReplyPlayers = "04";
inline constexpr std::string_view ReplyPositions = "05";
inline constexpr std::string_view ReplyYes = "06 YES";
inline constexpr std::string_view ReplyShots = "07";
inline constexpr std::string_view ReplyServerFull = "51 SERVER FULL";
inline constexpr std::string_view ReplyInvalidNickname = "51 INVALID NICKNAME";
inline constexpr std::string_view ReplyNicknameTaken = "51 NICKNAME TAKEN";
inline constexpr std::string_view ReplyGameStarted = "52 GAME STARTED";
inline constexpr std::string_view ReplyBallInAction = "53 BALL-IN-ACTION";
inline constexpr std::string_view ReplyNo = "55 NO";
inline constexpr std::string_view ReplyUnknownCommand = "98 UNKNOWN-COMMAND";

// Colours as 0x00RRGGBB.
struct TColorName {
    std::string_view Name;
    std::uint32_t Value;
};

// The server hands out Colors[slot mod 10].
inline constexpr std::array<TColorName, 10> Colors = {{
    {"clRed", 0xFF0000},
    {"clBlue", 0x0000FF},
    {"clYellow", 0xFFFF00},
    {"clLime", 0x00FF00},
    {"clPurple", 0x800080},
    {"clSilver", 0xC0C0C0},
    {"clBlack", 0x000000},
    {"clMaroon", 0x800000},
    {"clOlive", 0x808000},
    {"clTeal", 0x008080},
}};

// The colour value of a colour name; none for a text that is not one of the ten.
constexpr std::optional<std::uint32_t> ColorValue(std::string_view Name) {
    for (const auto& c : Colors)
        if (c.Name == Name)
            return c.Value;
    return std::nullopt;
}

} // namespace Protokoll
