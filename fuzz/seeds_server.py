#!/usr/bin/env python3
# Writes the seed scripts of fuzz_server into corpus/server/. The canned
# lines must match CannedLines in U_FuzzServer.cpp, in the same order.
import os

CANNED = ["HELLO 1.0", "HELLO 0.9", "HELLO", "JOIN alpha", "JOIN beta", "JOIN ", "JOIN", "JOIN a b",
          "JOIN ---", "GETMAP", "GETCOLORS", "GETPLAYERS", "START", "SHOT 50 -30", "SHOT 1 1", "SHOT 0 0",
          "SHOT 4 0", "SHOT 10000 -10000", "SHOT 1e3 2", "SHOT nan 1", "SHOT 3", "SHOT 300 0.5",
          "SHOT -9999.9 9999.9", "GETPOSITIONS", "CANSHOOT", "ISFINISHED", "GETSHOTS", "ISSTARTED", "",
          "shot 1 1", "JOIN alpha\r", "SHOT  1 1", "SHOT 1 1 ", "SHOT 0.2 0", "SHOT 40 0",
          "JOIN gamma", "JOIN Alpha",
          "GETTOKEN", "PASSWORD geheim", "PASSWORD falsch", "PASSWORD",
          "JOIN alpha 0123456789abcdefghijABCDEFGHIJkl", "JOIN alpha $TOKEN", "JOIN beta $TOKEN", "JOIN alpha x",
          "SUBSCRIBE", "SUBSCRIBE zoe", "SUBSCRIBE a b", "SUBSCRIBE ---", "PUSHSHOTS", "PUSHSHOTS 1",
          "CHAT hallo", "CHAT", "CHAT ", "CHAT a\x85b", "CHAT \xe4\xf6\xfc", "CHAT a\tb",
          "GETCOURSE", "GETCARD", "GETCHUNK $DIGEST 0", "GETCHUNK $DIGEST 1", "GETCHUNK $DIGEST -1",
          "GETCHUNK 0000000000000000000000000000000000000000000000000000000000000000 0", "GETCHUNK $DIGEST",
          "TABLES", "COURSES", "TABLE main", "TABLE t1", "TABLE t2", "TABLE nix", "TABLE",
          "NEWTABLE t1 platz", "NEWTABLE t2 - geheim", "NEWTABLE t1", "NEWTABLE t3 nope", "NEWTABLE a.b",
          "NEWTABLE t3 test.bmp a\x01", "NEWTABLE abcdefghij0123456789x", "NEWTABLE",
          "$CLOSE t1", "$CLOSE main",
          "KEPT alpha", "KEPT", "KEPT a b",
          "BOARD", "BOARD test.bmp", "BOARD a b", "BEST alpha", "BEST", "BEST a b", "STATUS",
          "ADMIN aufsicht", "ADMIN falsch", "ADMIN", "KICK alpha", "KICK beta Ruhe bitte", "KICK alpha@t1",
          "KICK", "KICK nobody", "BAN alpha", "BAN beta 1 spam", "BAN 10.0.0.2 1", "BAN 10.0.0.0/30",
          "BAN 10.0.0.3/0", "BAN gamma 0", "UNBAN 10.0.0.2", "UNBAN 10.0.0.0/30", "UNBAN alpha", "UNBAN", "BANS",
          "MUTE beta", "MUTE beta 1", "MUTE beta x", "UNMUTE beta", "UNMUTE 10.0.0.3", "UNMUTE",
          "SAY hallo", "SAY", "SAY a\x01", "JOIN *Server*",
          "HOLES", "HOLES 1", "SENDHOLES $DIGEST", "SENDHOLES $DIGEST $DIGEST", "SENDHOLES",
          "SENDHOLES 0000000000000000000000000000000000000000000000000000000000000000", "SENDHOLES x y"]


def line(k, name, op=1):
    return bytes([op, k, CANNED.index(name)])


def raw(k, text):
    data = text.encode("latin1")
    assert len(data) < 256
    return bytes([3, k, len(data)]) + data


def move(n):
    return bytes([5, 0, n])


def detach(k):
    return bytes([4, k])


SEEDS = {
    "game": b"".join([
        line(0, "HELLO 1.0"), line(0, "JOIN alpha"), line(1, "HELLO 1.0"), line(1, "JOIN beta"),
        line(1, "GETPLAYERS"), line(0, "START"), line(0, "SHOT 50 -30"), move(10), line(0, "GETPOSITIONS"),
        line(0, "CANSHOOT"), move(40), line(0, "CANSHOOT"), line(1, "SHOT 300 0.5"), move(63),
        line(1, "GETSHOTS"), detach(0), line(1, "GETPLAYERS"), line(1, "GETCOLORS")]),
    "raw_lines": raw(2, "HELLO 1.0\r\nJOIN bob\r\nGETPLAYERS\r\nSTART\r\nSHOT 12.5 -7\r\nGETPOSITIONS\r\n")
    + move(20) + raw(2, "CANSHOOT\nISSTARTED\r\n"),
    "split_line": raw(3, "JO") + raw(3, "IN carl\r") + raw(3, "\nGETPL") + raw(3, "AYERS\r\n")
    + bytes([6, 3, CANNED.index("ISSTARTED")]),
    "full_table": bytes([8, 110]) + line(120, "JOIN alpha") + detach(50) + line(121, "JOIN beta")
    + raw(121, "JOIN gamma\r\n") + line(0, "GETPLAYERS"),
    "overflow": raw(4, "JOIN dave\r\n") + bytes([7, 4, 80, 60]) + b"X" * 61 + bytes([128])
    + raw(4, "GETPLAYERS\r\n"),
    "rejoin_detach": line(5, "JOIN alpha") + line(5, "JOIN beta") + bytes([0, 5]) + raw(6, "JOIN gamma\n")
    + line(6, "JOIN ---") + line(6, "JOIN a b") + detach(6) + line(7, "SHOT 1 1"),
    # A round to its end and the next START; a holed-out player drops and rejoins
    # from another connection; a kept player's grace period runs out.
    "round_rejoin": line(0, "JOIN alpha") + line(1, "JOIN beta") + line(2, "JOIN gamma") + line(0, "START")
    + line(0, "SHOT 40 0") + move(20) + line(0, "ISFINISHED") + detach(0) + line(3, "JOIN alpha")
    + line(3, "CANSHOOT") + line(1, "SHOT 40 0") + move(20) + detach(2) + move(63) + line(1, "ISSTARTED")
    + line(4, "JOIN gamma") + line(4, "JOIN alpha") + line(1, "START") + line(3, "SHOT 40 0") + move(20)
    + line(1, "GETPOSITIONS"),
    # Stroke limit and shot clock (the length picks them; this one has both):
    # alpha's third short stroke lifts her, the clock lifts beta, who stays out.
    "lifts": line(0, "JOIN alpha") + line(1, "JOIN beta") + line(0, "START") + line(0, "SHOT 4 0") + move(5)
    + line(0, "SHOT 4 0") + move(5) + line(0, "SHOT 4 0") + move(5) + line(0, "ISFINISHED") + move(30)
    + line(1, "CANSHOOT") + detach(1) + line(2, "JOIN beta") + line(2, "GETSHOTS") + line(0, "START")
    + line(0, "ISSTARTED") + line(2, "GETPLAYERS") + line(2, "GETPLAYERS"),
    # Players and a spectator subscribed through a round, chat and its refusals, a later join.
    "subscribe_chat": line(0, "JOIN alpha") + line(0, "SUBSCRIBE") + line(1, "SUBSCRIBE zoe")
    + line(2, "SUBSCRIBE a b") + line(0, "START") + line(0, "SHOT 40 0") + move(5) + line(0, "CHAT hallo")
    + line(0, "CHAT hallo") + line(1, "CHAT a\x85b") + line(1, "CHAT \xe4\xf6\xfc") + move(30)
    + line(1, "JOIN beta") + line(1, "SHOT 40 0") + move(20) + detach(0) + move(5) + line(2, "CHAT"),
    "chunk_many": bytes([9, 8, 7] + [CANNED.index(n) for n in [
        "HELLO 1.0", "JOIN alpha", "START", "SHOT 10000 -10000", "SHOT 1 1", "SHOT 0.2 0", "CANSHOOT",
        "GETPOSITIONS"]]) + move(63) + move(63),
    # A kept player who took a token: the name alone and a wrong token are
    # refused, the token brings the player back.
    "token_rejoin": line(0, "JOIN alpha") + line(0, "START") + line(0, "GETTOKEN") + line(0, "SHOT 40 0")
    + move(5) + detach(0) + line(1, "JOIN alpha") + line(1, "JOIN alpha 0123456789abcdefghijABCDEFGHIJkl")
    + line(1, "JOIN beta $TOKEN") + line(1, "JOIN alpha x") + line(1, "JOIN alpha $TOKEN") + line(1, "GETTOKEN"),
    # A name held for its token's holder: KEPT says so, and no more once they are back.
    "kept": line(0, "JOIN alpha") + line(0, "START") + line(0, "GETTOKEN") + move(2) + detach(0)
    + line(1, "JOIN alpha") + line(1, "KEPT alpha") + line(1, "KEPT") + line(1, "KEPT a b")
    + line(1, "JOIN alpha $TOKEN") + line(2, "KEPT alpha"),
    # Tables: one made with the other course set, a player there and a
    # spectator, the same name at the default table, a private table and its
    # password, the operator closing the first; the refusals of the lobby.
    "tables": line(0, "NEWTABLE t1 platz") + line(0, "JOIN alpha") + line(0, "START") + line(0, "SHOT 40 0")
    + line(1, "TABLE t1") + line(1, "SUBSCRIBE zoe") + line(1, "TABLE main") + line(2, "JOIN alpha")
    + line(2, "TABLES") + line(3, "NEWTABLE t2 - geheim") + line(4, "TABLE t2") + line(4, "GETPLAYERS")
    + line(4, "JOIN beta") + line(4, "PASSWORD geheim") + line(4, "JOIN beta") + move(10)
    + line(5, "NEWTABLE t1") + line(5, "NEWTABLE t3 nope") + line(5, "NEWTABLE a.b") + line(5, "TABLE")
    + line(5, "NEWTABLE t3 test.bmp a\x01") + line(5, "COURSES") + line(5, "$CLOSE t1") + line(5, "$CLOSE main")
    + line(0, "GETPLAYERS") + line(1, "CHAT hallo") + detach(4) + move(63) + line(5, "TABLES"),
    # A round played out, then its board, a best round and the status.
    "results": line(0, "JOIN alpha") + line(1, "JOIN beta") + line(0, "START") + line(0, "SHOT 40 0")
    + line(1, "SHOT 50 -30") + move(60) + line(0, "BOARD") + line(1, "BEST alpha") + line(2, "STATUS")
    + line(2, "BOARD a b") + line(2, "BEST") + line(0, "BOARD test.bmp"),
}
# A length whose bit 2 is set plays at a private table.
SEEDS["private_table"] = (line(0, "JOIN alpha") + line(0, "PASSWORD falsch") + line(0, "PASSWORD")
                          + line(0, "PASSWORD geheim") + line(0, "JOIN alpha") + line(1, "PASSWORD geheim")
                          + line(1, "JOIN alpha"))
while (len(SEEDS["private_table"]) // 4) % 2 == 0:
    SEEDS["private_table"] += move(1)[:1]

# A length whose bit 3 is set plays the two-hole set: two holes in turn, a
# latecomer's card, a download's chunks and its refusals.
SEEDS["course_set"] = (line(0, "JOIN alpha") + line(0, "GETCOURSE") + line(0, "GETCHUNK $DIGEST 0")
                       + line(0, "GETCHUNK $DIGEST 1") + line(0, "GETCHUNK $DIGEST -1") + line(0, "GETCHUNK $DIGEST")
                       + line(0, "START") + line(0, "SHOT 4 0") + move(5) + line(0, "SHOT 40 0") + move(20)
                       + line(1, "JOIN beta") + line(0, "GETCARD") + line(0, "START") + line(0, "GETMAP")
                       + line(0, "GETCOURSE") + line(0, "GETCHUNK $DIGEST 0") + line(0, "SHOT 40 0") + move(20)
                       + line(1, "SHOT 40 0") + move(20) + line(1, "START") + line(1, "GETCARD"))
while (len(SEEDS["course_set"]) // 8) % 2 == 0:
    SEEDS["course_set"] += move(1)[:1]
# The two-hole set asked for whole: described, streamed, replaced, ended, refused.
SEEDS["streamed_set"] = (line(0, "JOIN alpha") + line(0, "HOLES") + line(0, "SENDHOLES $DIGEST")
                         + line(1, "HOLES 1") + line(1, "SENDHOLES $DIGEST $DIGEST") + line(1, "SENDHOLES $DIGEST")
                         + line(2, "SENDHOLES x y") + line(2, "SENDHOLES 0000000000000000000000000000000000000000000000000000000000000000")
                         + line(0, "START") + line(0, "SHOT 40 0") + move(20) + line(0, "HOLES") + line(0, "SENDHOLES")
                         + detach(1) + line(3, "SENDHOLES $DIGEST"))
while (len(SEEDS["streamed_set"]) // 8) % 2 == 0:
    SEEDS["streamed_set"] += move(1)[:1]

# Numbers that are no numbers, names that look like others, a name with a
# trailing space, and a row of refused lines for the log's summaries.
# An admin mutes, kicks and bans (peer 0 at 10.0.0.1, 1 at .2, 2 at .3); the
# banned address comes back and is refused; the kicked are closed by the clock.
SEEDS["moderation"] = (line(0, "JOIN alpha") + line(1, "JOIN beta") + line(5, "SUBSCRIBE zoe")
                       + line(2, "ADMIN falsch") + line(2, "ADMIN aufsicht") + line(2, "MUTE beta 1")
                       + line(1, "CHAT hallo") + line(2, "UNMUTE beta") + line(2, "SAY hallo")
                       + line(2, "KICK alpha") + line(0, "GETPLAYERS") + line(2, "BAN beta 1 spam")
                       + line(4, "HELLO 1.0") + line(2, "BANS") + move(30) + line(2, "UNBAN 10.0.0.2")
                       + line(4, "HELLO 1.0") + line(2, "BAN 10.0.0.0/30") + move(30))

SEEDS["hostile_lines"] = (line(0, "JOIN alpha") + line(0, "START")
                          + raw(0, "SHOT nan 0\nSHOT 0 inf\nSHOT 1e308 0\nSHOT -inf nan\n")
                          + raw(1, "JOIN trail \nJOIN  lead\nJOIN An\xa0na\nJOIN An\xadna\n")
                          + raw(2, "XYZ\n\nXYZ\nCHAT\nSHOT\nXYZ 1 2\n" * 6) + move(30)
                          + raw(2, "XYZ\n\n") + line(0, "GETPOSITIONS"))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "server")
os.makedirs(out, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
