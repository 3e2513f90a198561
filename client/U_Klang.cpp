/*
 * Compares each drawn frame with the one before to find the sounds it brings, and plays sounds
 * from the built-in resources. Next keeps a copy of the last table and each ball's last step, so
 * it must see the frames in order, with Now from one running clock. Its results never include
 * Putt.
 */
#include "U_Klang.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <cmath>

QString KlangDatei(TKlang Klang) {
    switch (Klang) {
    case TKlang::Putt:
        return QStringLiteral(":/klang/putt.wav");
    case TKlang::Bande:
        return QStringLiteral(":/klang/bande.wav");
    case TKlang::Loch:
        return QStringLiteral(":/klang/loch.wav");
    case TKlang::DuBistDran:
        return QStringLiteral(":/klang/dran.wav");
    }
    return {};
}

std::vector<TKlang> TKlangfolge::Next(const TTisch& Table, std::int64_t Now) {
    std::vector<TKlang> sounds;
    const bool same = FHave && FLast.Players.size() == Table.Players.size();
    // On the first frame, or when the number of players changes, the slots cannot be compared: the
    // frame only becomes the new baseline and brings no sound.
    if (!same)
        FMoves.assign(Table.Players.size(), {});
    bool bounce = false;
    bool dropped = false;
    for (std::size_t i = 0; same && i < Table.Players.size(); ++i) {
        const TBallPos a = FLast.Players[i].Pos;
        const TBallPos b = Table.Players[i].Pos;
        const TBallPos step{b.X - a.X, b.Y - a.Y};
        if (step.X == 0 && step.Y == 0)
            continue;
        // After a step of (2, 1), a step of (-1.8, 1) within PauseMs is a bounce; (-0.04, 1) is
        // not, as the turn is too small. A resting ball never gets here, so At stays the time of
        // its last movement.
        TMove& move = FMoves[i];
        // A wall turns the way the ball rolls across it or along it.
        if (Now - move.At <= PauseMs && ((step.X * move.Step.X < 0 && std::abs(step.X) > 0.05) ||
                                         (step.Y * move.Step.Y < 0 && std::abs(step.Y) > 0.05)))
            bounce = true;
        move = {step, Now};
    }
    for (std::size_t i = 0; same && i < Table.Players.size(); ++i)
        dropped = dropped || (Table.IsHoled(i) && !FLast.IsHoled(i));
    // A bounce inside the gap is dropped, not played later.
    if (bounce && Now - FLastBounce >= BounceGapMs) {
        sounds.push_back(TKlang::Bande);
        FLastBounce = Now;
    }
    if (dropped)
        sounds.push_back(TKlang::Loch);
    if (same && Table.MayShoot && !FLast.MayShoot)
        sounds.push_back(TKlang::DuBistDran);
    FLast = Table;
    FHave = true;
    return sounds;
}

TKlaenge::TKlaenge() {
    // No audio device: no effects at all, so nothing can fail later.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    // The index is cast to TKlang, so KlangCount must match the enum, whose values run from 0.
    for (std::size_t i = 0; i < KlangCount; ++i) {
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QStringLiteral("qrc") + KlangDatei(TKlang(i))));
        effect->setVolume(0.6f);
        FEffects[i] = std::move(effect);
    }
}

TKlaenge::~TKlaenge() = default;

void TKlaenge::Play(TKlang Klang) {
    if (FMuted)
        return;
    // Null when the constructor found no audio device.
    QSoundEffect* effect = FEffects[std::size_t(Klang)].get();
    if (effect && effect->status() != QSoundEffect::Error)
        effect->play();
}
