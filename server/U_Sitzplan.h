// Where each connection is: its table, its slot there and whether it gave
// that table's password. The one record of it; a connection with no entry
// is at the default table without a slot and has given no password.
#pragma once

#include "U_Server.h"

#include <cstddef>
#include <unordered_map>

class TSpieltisch;

struct TPlatz {
    TSpieltisch* Table = nullptr; // nullptr: the default table
    int Slot = 0;                 // TSitzplan::NoSlot: none
    bool Admitted = false;        // gave the password of Table
    bool ServerAdmitted = false;  // gave the server's password (the default table's)
};

class TSitzplan {
public:
    static constexpr int NoSlot = 0;

    // The connection's place; a default one for a connection with no entry.
    const TPlatz& Of(TPeerId Peer) const {
        const auto it = FPlaces.find(Peer);
        return it == FPlaces.end() ? FNowhere : it->second;
    }
    // Slot and admissions; the table changes only through MoveTo.
    TPlatz& Edit(TPeerId Peer) { return FPlaces[Peer]; }
    // Puts the connection at Table (nullptr: the default table) without a slot.
    void MoveTo(TPeerId Peer, TSpieltisch* Table, bool Admitted) {
        TPlatz& place = FPlaces[Peer];
        Count(place.Table, -1);
        Count(Table, +1);
        place.Table = Table;
        place.Slot = NoSlot;
        place.Admitted = Admitted;
    }
    // Connections at Table, other than the default one.
    int At(const TSpieltisch* Table) const {
        const auto it = FAt.find(Table);
        return it == FAt.end() ? 0 : it->second;
    }
    int SlotOf(TPeerId Peer) const { return Of(Peer).Slot; }
    bool Seated(TPeerId Peer) const { return SlotOf(Peer) != NoSlot; }
    void Forget(TPeerId Peer) {
        if (const auto it = FPlaces.find(Peer); it != FPlaces.end()) {
            Count(it->second.Table, -1);
            FPlaces.erase(it);
        }
    }

    // Visit(Peer, Place) for every connection with an entry.
    template <class F> void ForEach(F Visit) const {
        for (const auto& [peer, place] : FPlaces)
            Visit(peer, place);
    }

private:
    void Count(const TSpieltisch* Table, int By) {
        if (!Table)
            return;
        if ((FAt[Table] += By) == 0)
            FAt.erase(Table);
    }

    std::unordered_map<TPeerId, TPlatz> FPlaces;
    std::unordered_map<const TSpieltisch*, int> FAt;
    TPlatz FNowhere{};
};
