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
//   JOIN <nickname> [<token>]  01 <colour> <course file>
//                              | 51 INVALID NICKNAME | 51 NICKNAME TAKEN | 51 SERVER FULL
//                              | 51 PASSWORD REQUIRED | 51 TOO MANY FROM YOUR ADDRESS
//                              | 51 SERVER BUSY   (no room to keep one more player)
//   GETTOKEN                   12 <token> | 55 NO   the joined player's rejoin secret
//   KEPT <nickname>            17 <seconds> | 55 NO   the name is held for a dropped player
//                              who comes back only with their token, for <seconds> more
//   PASSWORD <secret>          00 OK | 51 WRONG PASSWORD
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
//   GETCOURSE                  08 <digest> <bytes> <packed> <chunk> <width> <height> <course file>
//   GETCHUNK <digest> <n>      09 <n> <base64> | 56 NO SUCH COURSE | 57 NO SUCH CHUNK | 58 BUSY
//   HOLES                      19 <hole> <chunk> { <digest>,<bytes>,<packed>,<width>,<height> }
//                              every hole of the set (<hole>: the current one, from 1)
//   SENDHOLES { <digest> }     00 OK, then each hole's chunks pushed as 29 lines, hole after
//                              hole in the order asked | 56 NO SUCH COURSE | 58 BUSY
//                              (a new SENDHOLES replaces what is left of the last one)
//   GETCARD                    10 <hole> <holes> <par>{,<par>} { <name> <strokes>{,<strokes>} }
//   SUBSCRIBE [<nickname>]     13 <step>, then the whole table pushed (below)
//                              | 60 INVALID NICKNAME | 60 TOO MANY SPECTATORS
//   CHAT <text>                00 OK | 61 CHAT TOO LONG | 61 CHAT INVALID
//                              | 62 CHAT TOO FAST | 63 NO NAME
//   PUSHSHOTS                  00 OK, then the whole table pushed as below (41-47)
//                              | 55 NO (not subscribed)
//   anything else              98 UNKNOWN-COMMAND
//
// Tables (a server with several; an older one answers these "98"):
//   TABLES                     13 { <name>,<players>,<spectators>,<hole>/<holes>,<open|private> }
//                              the default table first, then by name
//   TABLE <name>               00 OK | 51 NO SUCH TABLE | 51 LEAVE FIRST
//                              | 09 ELSEWHERE <host>:<port> <name>   (a fleet: the table is on
//                              that server; TABLES lists it as <name>@<host>:<port>,...)
//   NEWTABLE <name> [<course set> [<password>]]
//                              00 OK (at the new table) | 51 INVALID TABLE NAME | 51 TABLE EXISTS
//                              | 51 TOO MANY TABLES | 51 NO SUCH COURSE | 51 LEAVE FIRST
//                              | 51 INVALID PASSWORD (a control byte in it)
//                              | 51 PASSWORD REQUIRED (the server's, not given yet)
//   COURSES                    15 { <course set> }
// At a private table every request but HELLO, PASSWORD and the four above
// gets "51 PASSWORD REQUIRED" until PASSWORD is accepted (SUBSCRIBE: "60").
// 13 is SUBSCRIBE's code too: the request a reply answers tells them apart.
// Lines that answer no request, wherever they come among the replies:
//   40 TABLE CLOSED            the table went; the connection is at the
//                              default table, without player or subscription
//   61 KICKED <reason>         thrown out; the server closes the connection
//   51 BANNED                  this address may not play; the connection closes
// CHAT of a muted player gets "51 MUTED".
//
// Moderation (an older server answers these "98"); every one but ADMIN needs
// an admin connection, KICK, MUTE and UNMUTE also the creator of the
// player-made table the connection is at (for players at that table):
//   ADMIN <secret>             00 OK | 51 WRONG PASSWORD   (throttled as PASSWORD)
//   KICK <name>[@<table>] [<reason>]
//                              00 OK | 51 NO SUCH PLAYER
//   BAN <name>[@<table>]|<address>|<address>/<bits> [<minutes>] [<reason>]
//                              00 OK | 51 NO SUCH PLAYER
//   UNBAN <address>|<address>/<bits>|<name>
//                              00 OK | 51 NO SUCH BAN
//   BANS                       18 { <network>,<minutes left>|-,<name>|- }
//   MUTE <name>[@<table>] [<minutes>]
//                              00 OK | 51 NO SUCH PLAYER
//   UNMUTE <name>[@<table>]|<address>
//                              00 OK | 51 NO SUCH PLAYER
//   SAY <text>                 00 OK | 61 CHAT TOO LONG | 61 CHAT INVALID
//                              pushed to every table as "36 *Server* <text>"
// Each of them (not ADMIN) also: 51 NOT ALLOWED | 51 INVALID ARGUMENT.
//
// Results and health (an older server answers these "98"):
//   BOARD [<course set>]       14 { <rank>,<name>,<strokes>,<yyyy-mm-dd> }   the ten best whole
//                              rounds on the set (without one: the connection's table's), best first;
//                              equal strokes share a rank; a name may hold commas: the first field
//                              and the last two are the others
//   BEST <nickname>            14 { <rank>,<course set>,<strokes>,<yyyy-mm-dd> }   the name's best
//                              round on each set, with its rank there | 51 INVALID NICKNAME
//   STATUS                     16 { <key>=<value> }   for health checks: tables, players,
//                              spectators, steps, late, database, queued, uptime (s), grace (s);
//                              a reader skips keys it does not know
//
// Pushed lines go to a subscribed connection without being asked for. They
// carry codes 30-39, which no reply uses, so a reader tells them apart and
// does not take one for the answer to its oldest request; replies keep their
// order among them. All lists walk the occupied slots as the replies do.
//   30 <step> { <x>,<y> }     after a motion step in which a ball moved, at most
//                             one a step; two decimals; <step> counts up by one
//                             every step, so a gap shows steps without a line
//   31 { <name> }             the players, whenever they change
//   32 { <colour> }           their colours
//   33 { <strokes> }          their strokes
//   34 { S | R | H | - }      each ball: may shoot, rolls, finished (holed, or
//                             lifted off the hole), or waits (no round runs);
//                             also after every SHOT of the connection
//   35 WAITING | PLAYING | OVER   the round
//   36 <name> <text>          a player said <text>
//   37 <name> <text>          a spectator said <text>
//   38 <count>                spectators watching
//   39 REFRESH                pushed lines were dropped; every list of 31-35,
//                             38 and 30 follows
// After SENDHOLES, to any connection (an older server answers HOLES and
// SENDHOLES "98", and its client fetches with GETCHUNK):
//   29 <digest> <n> <base64>  chunk n (from 0) of that hole's zlib stream, in order
// After PUSHSHOTS a subscriber rolls the balls itself with the game library
// (game/U_Ball.h) and gets no 30 lines; in their place (game/U_Ballzeile.h):
//   41 <step> <slot> <vx> <vy> <speed>   a shot from where the ball rests,
//                             its velocity as after <step>; rolls from <step> + 1
//   42 <step> <slot> <x> <y>  came to rest there in <step>, may shoot
//   43 <step> <slot> <x> <y>  dropped into the hole there in <step>
//   44 <step> <slot>          lifted where it lies in <step>
//   45 <step> <slot> <x> <y> <vx> <vy> <speed> <flags> | 45 <step> <slot> -
//                             the whole state after <step> (flags: C may
//                             shoot, H holed, L lifted, - none; "-": free slot)
//   46 { <slot> }             the slot number of each list entry
//   47 <code> <count> { <index> <entry> }   list <code> (31-34, 46) now has
//                             <count> entries; those at <index> (from 0) changed
// Numbers of 41-45 are an IEEE double's 64 bits in 11 base64url characters
// (game/U_Ballzeile.h). A 45 for every seated slot comes before the lists at
// PUSHSHOTS and after 39; a list changed goes out as 47 or, when that is not
// shorter, whole. 33 and 34 the reader works out from the ball lines; the
// server sends of them only what those did not tell (docs/wire.md). Slots
// are 1 to 100; the lists name them in 46's order.
// A subscriber that does not read keeps only the newest 30 line while older
// lines wait; event lines wait up to a bound, beyond it they are dropped and
// 39 and the whole table follow once the connection has caught up.
//
// Courses travel (course/U_Kurspaket.h): GETCOURSE describes the current
// hole's file: its SHA-256 <digest> (64 lowercase hex digits), its size in
// <bytes>, the size of its zlib stream in <packed>, the <chunk> size the
// stream is cut into, the picture's <width> and <height>, and the bare file
// name. GETCHUNK asks for chunk <n> (from 0) of the stream of the hole with
// that digest (any hole of the set, so a download survives a change of
// hole) and gets it as base64; a client may send many at once. Refusals: a
// digest no hole has (56), an index past the end or a malformed argument (57).
// "58 BUSY": the server's budget for downloads is spent for the moment; the
// client asks for that chunk again a tick later. Chunks may therefore come
// out of order.
//
// GETCARD is the score card of the current pass through the set: the current
// <hole> (from 1) of <holes>, the par of each, and for each occupied slot,
// in slot order, the name and the strokes on each hole; "-" for a hole not
// played yet. The current hole shows the strokes so far.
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
// - SUBSCRIBE from a connection without a slot makes it a spectator: it is
//   pushed everything a player is, holds no slot and cannot shoot; the
//   nickname, checked as for JOIN and not unique, names it in chat. A later
//   JOIN makes it a player and keeps the subscription. A second SUBSCRIBE
//   answers 13 again and pushes the whole table.
// - CHAT: at most MaxChatBytes bytes, none of them a control byte (C0, DEL,
//   C1), not empty; from a player, or a spectator that gave a nickname; at
//   most one accepted line a second per connection.
// - GETTOKEN from a joined connection answers the player's token (TokenLength
//   characters [A-Za-z0-9]), the same for as long as the player or their kept
//   state lasts. A kept player who took a token comes back only with
//   "JOIN <nickname> <token>"; without it, or with a wrong one, the name is
//   taken. A token with any other JOIN is "51 INVALID NICKNAME".
// - A server with a password answers every JOIN before an accepted PASSWORD on
//   that connection with "51 PASSWORD REQUIRED", and a spectator's SUBSCRIBE
//   with "60 PASSWORD REQUIRED"; the secret is the whole rest of the line.
//
// What the client builds on:
// - "51 NICKNAME TAKEN" and "51 INVALID NICKNAME" leave the connection as it
//   was, greeted, so another JOIN may follow on it; so does "51 PASSWORD
//   REQUIRED" (PASSWORD, then JOIN again). "51 SERVER FULL" and any other
//   refusal end the client's attempt.
// - An old server answers GETTOKEN and PASSWORD "98 UNKNOWN-COMMAND" and a JOIN
//   with a token "51 INVALID NICKNAME": the client then joins by name alone.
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
#include <cstddef>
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
inline constexpr std::string_view CmdGetCourse = "GETCOURSE";
inline constexpr std::string_view CmdGetChunk = "GETCHUNK";
inline constexpr std::string_view CmdGetCard = "GETCARD";
inline constexpr std::string_view CmdSubscribe = "SUBSCRIBE";
inline constexpr std::string_view CmdChat = "CHAT";
inline constexpr std::string_view CmdGetToken = "GETTOKEN";
inline constexpr std::string_view CmdPassword = "PASSWORD";
inline constexpr std::string_view CmdTables = "TABLES";
inline constexpr std::string_view CmdTable = "TABLE";
inline constexpr std::string_view CmdNewTable = "NEWTABLE";
inline constexpr std::string_view CmdCourses = "COURSES";
inline constexpr std::string_view CmdKept = "KEPT";
inline constexpr std::string_view CmdBoard = "BOARD";
inline constexpr std::string_view CmdBest = "BEST";
inline constexpr std::string_view CmdStatus = "STATUS";
inline constexpr std::string_view CmdPushShots = "PUSHSHOTS";
inline constexpr std::string_view CmdHoles = "HOLES";
inline constexpr std::string_view CmdSendHoles = "SENDHOLES";
inline constexpr std::string_view CmdAdmin = "ADMIN";
inline constexpr std::string_view CmdKick = "KICK";
inline constexpr std::string_view CmdBan = "BAN";
inline constexpr std::string_view CmdUnban = "UNBAN";
inline constexpr std::string_view CmdBans = "BANS";
inline constexpr std::string_view CmdMute = "MUTE";
inline constexpr std::string_view CmdUnmute = "UNMUTE";
inline constexpr std::string_view CmdSay = "SAY";

// Reply codes
inline constexpr int CodeOk = 0;
inline constexpr int CodeJoined = 1;
inline constexpr int CodeMap = 2;
inline constexpr int CodeColors = 3;
inline constexpr int CodePlayers = 4;
inline constexpr int CodePositions = 5;
inline constexpr int CodeYes = 6;
inline constexpr int CodeShots = 7;
inline constexpr int CodeCourse = 8;
inline constexpr int CodeChunk = 9;
inline constexpr int CodeCard = 10;
inline constexpr int CodeSubscribed = 13;
inline constexpr int CodeTables = 13; // answers TABLES
inline constexpr int CodeCourseSets = 15;
inline constexpr int CodeTableClosed = 40;
// Pushed lines.
inline constexpr int CodePushPositions = 30;
inline constexpr int CodePushPlayers = 31;
inline constexpr int CodePushColors = 32;
inline constexpr int CodePushShots = 33;
inline constexpr int CodePushBalls = 34;
inline constexpr int CodePushRound = 35;
inline constexpr int CodePushChat = 36;
inline constexpr int CodePushSpectatorChat = 37;
inline constexpr int CodePushSpectators = 38;
inline constexpr int CodePushRefresh = 39;
// 40-49 are pushed too; 41-47 only to a connection that sent PUSHSHOTS.
inline constexpr int CodePushShot = 41;
inline constexpr int CodePushRest = 42;
inline constexpr int CodePushHoled = 43;
inline constexpr int CodePushLifted = 44;
inline constexpr int CodePushBallState = 45;
inline constexpr int CodePushSlots = 46;
inline constexpr int CodePushEntries = 47;
constexpr bool IsPushed(int Code) {
    return Code >= CodePushPositions && Code <= 49;
}
inline constexpr int CodeToken = 12;
inline constexpr int CodeKept = 17;
inline constexpr int CodeBoard = 14;
inline constexpr int CodeStatus = 16;
inline constexpr int CodeBans = 18;
inline constexpr int CodeHoles = 19;
inline constexpr int CodeStreamChunk = 29; // pushed after SENDHOLES; no reply uses it
inline constexpr int CodeHelloRefused = 50;
inline constexpr int CodeJoinRefused = 51;
inline constexpr int CodeGameStarted = 52;
inline constexpr int CodeBallInAction = 53;
inline constexpr int CodeNo = 55;
inline constexpr int CodeNoSuchCourse = 56;
inline constexpr int CodeNoSuchChunk = 57;
inline constexpr int CodeBusy = 58;
inline constexpr int CodeSubscribeRefused = 60;
inline constexpr int CodeChatRefused = 61;
inline constexpr int CodeChatTooFast = 62;
inline constexpr int CodeChatNoName = 63;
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
inline constexpr std::string_view ReplyToken = "12";               // + " " token
inline constexpr std::string_view ReplyKept = "17";                // + " " seconds
inline constexpr std::string_view ReplyBoard = "14";               // + the entries of BOARD or BEST
inline constexpr std::string_view ReplyStatus = "16";              // + " key=value" pairs
inline constexpr std::string_view ReplyElsewhere = "09 ELSEWHERE"; // + " host:port name"
inline constexpr std::string_view ReplyCourse = "08";              // + the fields of GETCOURSE
inline constexpr std::string_view ReplyChunk = "09";               // + " " index + " " base64
inline constexpr std::string_view ReplyHoles = "19";               // + the fields of HOLES
inline constexpr std::string_view ReplyStreamChunk = "29";         // + " " digest + " " index + " " base64
inline constexpr std::string_view ReplyCard = "10";                // + the fields of GETCARD
inline constexpr std::string_view ReplyNoSuchCourse = "56 NO SUCH COURSE";
inline constexpr std::string_view ReplyNoSuchChunk = "57 NO SUCH CHUNK";
inline constexpr std::string_view ReplyBusy = "58 BUSY";
inline constexpr std::string_view CardUnplayed = "-";
inline constexpr std::string_view ReplyServerFull = "51 SERVER FULL";
inline constexpr std::string_view ReplyServerBusy = "51 SERVER BUSY";
inline constexpr std::string_view ReplyInvalidNickname = "51 INVALID NICKNAME";
inline constexpr std::string_view ReplyNicknameTaken = "51 NICKNAME TAKEN";
inline constexpr std::string_view ReplyPasswordRequired = "51 PASSWORD REQUIRED";
inline constexpr std::string_view ReplyWrongPassword = "51 WRONG PASSWORD";
inline constexpr std::string_view ReplyTooManyFromAddress = "51 TOO MANY FROM YOUR ADDRESS";
inline constexpr std::string_view ReplyGameStarted = "52 GAME STARTED";
inline constexpr std::string_view ReplyBallInAction = "53 BALL-IN-ACTION";
inline constexpr std::string_view ReplyNo = "55 NO";
inline constexpr std::string_view ReplyUnknownCommand = "98 UNKNOWN-COMMAND";
inline constexpr std::string_view ReplySubscribed = "13"; // + " " step
inline constexpr std::string_view ReplyTables = "13";     // + " " entry for each table
inline constexpr std::string_view ReplyCourseSets = "15"; // + " " name for each course set
// NEWTABLE's password holds a control byte.
inline constexpr std::string_view ReplyInvalidTablePassword = "51 INVALID PASSWORD";
inline constexpr std::string_view ReplySpectatorNickname = "60 INVALID NICKNAME";
inline constexpr std::string_view ReplyTooManySpectators = "60 TOO MANY SPECTATORS";
// A private table shows itself to nobody who did not give the password.
inline constexpr std::string_view ReplySpectatorPassword = "60 PASSWORD REQUIRED";
inline constexpr std::string_view ReplyChatTooLong = "61 CHAT TOO LONG";
inline constexpr std::string_view ReplyChatInvalid = "61 CHAT INVALID";
inline constexpr std::string_view ReplyChatTooFast = "62 CHAT TOO FAST";
inline constexpr std::string_view ReplyChatNoName = "63 NO NAME";
inline constexpr std::string_view PushRefresh = "39 REFRESH";
inline constexpr std::string_view ReplyNoSuchTable = "51 NO SUCH TABLE";
inline constexpr std::string_view ReplyLeaveFirst = "51 LEAVE FIRST";
inline constexpr std::string_view ReplyInvalidTableName = "51 INVALID TABLE NAME";
inline constexpr std::string_view ReplyTableExists = "51 TABLE EXISTS";
inline constexpr std::string_view ReplyTooManyTables = "51 TOO MANY TABLES";
inline constexpr std::string_view ReplyNoSuchCourseSet = "51 NO SUCH COURSE";
inline constexpr std::string_view ReplyTableClosed = "40 TABLE CLOSED";
inline constexpr std::string_view ReplyKicked = "61 KICKED"; // + " " reason
inline constexpr std::string_view ReplyBanned = "51 BANNED";
inline constexpr std::string_view ReplyMuted = "51 MUTED";
inline constexpr std::string_view ReplyBans = "18"; // + " " entry for each ban
inline constexpr std::string_view ReplyNotAllowed = "51 NOT ALLOWED";
inline constexpr std::string_view ReplyNoSuchPlayer = "51 NO SUCH PLAYER";
inline constexpr std::string_view ReplyInvalidArgument = "51 INVALID ARGUMENT";
inline constexpr std::string_view ReplyNoSuchBan = "51 NO SUCH BAN";
// The writer of the server's own chat lines; CheckNickname keeps it from every player.
inline constexpr std::string_view ServerChatName = ServerName;
// A moderation's minutes: at most a year.
inline constexpr std::int64_t MaxModerationMinutes = 525600;
inline constexpr std::string_view DefaultTable = "main";
inline constexpr std::size_t MaxTableName = 20;
inline constexpr std::string_view TableOpen = "open";
inline constexpr std::string_view TablePrivate = "private";
inline constexpr std::string_view RoundWaiting = "WAITING";
inline constexpr std::string_view RoundPlaying = "PLAYING";
inline constexpr std::string_view RoundOver = "OVER";
// One entry of a 34 line.
inline constexpr char BallMayShoot = 'S';
inline constexpr char BallRolls = 'R';
inline constexpr char BallHoled = 'H';
inline constexpr char BallWaits = '-';
inline constexpr std::size_t MaxChatBytes = 200;
inline constexpr std::int64_t ChatIntervalMs = 1000;

enum class TChatCheck { Ok, Empty, TooLong, BadByte };

// Latin-1: one byte a character. C1 bytes are controls there too.
constexpr TChatCheck CheckChat(std::string_view Text) {
    if (Text.empty())
        return TChatCheck::Empty;
    if (Text.size() > MaxChatBytes)
        return TChatCheck::TooLong;
    for (const char c : Text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0))
            return TChatCheck::BadByte;
    }
    return TChatCheck::Ok;
}

// A rejoin token: exactly TokenLength characters of [A-Za-z0-9].
inline constexpr std::size_t TokenLength = 32;

constexpr bool IsToken(std::string_view Text) {
    if (Text.size() != TokenLength)
        return false;
    for (const char c : Text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// A table's name: 1 to MaxTableName characters of [A-Za-z0-9_-].
constexpr bool IsTableName(std::string_view Text) {
    if (Text.empty() || Text.size() > MaxTableName)
        return false;
    for (const char c : Text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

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
