// The game's sounds: a putt, a wall bounce, the ball dropping into the hole
// and one's turn coming back. The WAV files are written by tools/make-sounds
// and built into the program (":/klang/…"); TKlangfolge finds when each plays
// from the frames the window draws, TKlaenge plays them, silent where there
// is no audio device and while muted.
#pragma once

#include "U_Tisch.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QSoundEffect;

enum class TKlang { Putt, Bande, Loch, DuBistDran };
inline constexpr std::size_t KlangCount = 4;

// The sound's file among the program's resources.
QString KlangDatei(TKlang Klang);

// Which sounds a frame brings, from one frame to the next.
class TKlangfolge {
public:
    // Bounces are heard at most this often, whatever rolls.
    static constexpr std::int64_t BounceGapMs = 250;

    // A ball that paused longer than this starts afresh: no bounce against its old way.
    static constexpr std::int64_t PauseMs = 150;

    std::vector<TKlang> Next(const TTisch& Table, std::int64_t Now);

private:
    struct TMove {
        TBallPos Step; // the last step it moved
        std::int64_t At = 0;
    };
    TTisch FLast;
    std::vector<TMove> FMoves;
    bool FHave = false;
    std::int64_t FLastBounce = -BounceGapMs;
};

class TKlaenge {
public:
    TKlaenge();
    ~TKlaenge();
    void Play(TKlang Klang);
    void SetMuted(bool Muted) { FMuted = Muted; }
    bool Muted() const { return FMuted; }

private:
    bool FMuted = false;
    std::array<std::unique_ptr<QSoundEffect>, KlangCount> FEffects;
};
