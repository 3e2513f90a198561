// The table as one frame shows it: who plays, where each ball is drawn, who
// has holed out and how the round stands. Plain data, free of sockets, so the
// drawing code and its tests need no connection.
#pragma once

#include "U_Spielfeld.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One entry of the server's player list as the client knows it.
struct TMitspieler {
    std::string Name;
    TColor Color = 0; // 0x00RRGGBB
    TBallPos Pos;
    std::int32_t Shots = 0;
    char Ball = '-'; // pushed only: S may shoot, R rolls, H holed, - waits
    // The strokes of a course set's holes played so far; empty while no set is played.
    std::optional<std::int32_t> Total;
};

struct TTisch {
    // The list's entries in order (entry 1 first), each at its drawn position.
    std::vector<TMitspieler> Players;
    std::vector<bool> Holed;  // by index in Players
    std::vector<bool> Lifted; // finished off the hole (stroke limit, shot clock); by index in Players
    int Own = -1;             // index in Players of the own entry; -1: none
    bool MayShoot = false;
    // The own ball is holed and its strokes read: how many it took.
    std::optional<int> OwnHoledStrokes;
    // The own player was lifted and the strokes read: how many are written.
    std::optional<int> OwnLiftedStrokes;
    // The round is over and the result may be shown.
    bool RoundOver = false;

    bool IsHoled(std::size_t Index) const { return Index < Holed.size() && Holed[Index]; }
    bool IsLifted(std::size_t Index) const { return Index < Lifted.size() && Lifted[Index]; }
};
