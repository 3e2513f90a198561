#include "U_Klang.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Rate = 22050;

void Put16(QByteArray& Out, int V) {
    Out.append(char(V & 0xFF));
    Out.append(char((V >> 8) & 0xFF));
}

void Put32(QByteArray& Out, std::uint32_t V) {
    for (int i = 0; i < 4; ++i)
        Out.append(char((V >> (8 * i)) & 0xFF));
}

// Samples in -1..1 as a WAV file.
QByteArray Wav(const std::vector<double>& Samples) {
    QByteArray out;
    const auto bytes = std::uint32_t(Samples.size() * 2);
    out.append("RIFF");
    Put32(out, 36 + bytes);
    out.append("WAVEfmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, Rate);
    Put32(out, Rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.append("data");
    Put32(out, bytes);
    for (const double s : Samples)
        Put16(out, int(std::lround(std::clamp(s, -1.0, 1.0) * 32000)));
    return out;
}

// A tone of Hz falling to End Hz over Ms, with a fast attack and Decay (per second).
std::vector<double> Tone(double Hz, double End, int Ms, double Decay, double Volume) {
    std::vector<double> s(std::size_t(Rate * Ms / 1000));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double f = Hz + (End - Hz) * (double(i) / double(s.size()));
        phase += 2 * M_PI * f / Rate;
        const double attack = std::min(1.0, t / 0.003);
        s[i] = Volume * attack * std::exp(-Decay * t) * std::sin(phase);
    }
    return s;
}

} // namespace

QByteArray KlangWav(TKlang Klang) {
    switch (Klang) {
    case TKlang::Putt: // a short knock
        return Wav(Tone(900, 500, 90, 45, 0.8));
    case TKlang::Bande: // a dull tap
        return Wav(Tone(320, 220, 70, 60, 0.6));
    case TKlang::Loch: { // a rattle down into the cup
        std::vector<double> s = Tone(700, 350, 260, 9, 0.7);
        const std::vector<double> low = Tone(180, 120, 260, 12, 0.5);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] += low[i] * (i > s.size() / 3);
        return Wav(s);
    }
    case TKlang::DuBistDran: { // two rising notes
        std::vector<double> s = Tone(660, 660, 110, 14, 0.45);
        const std::vector<double> b = Tone(880, 880, 160, 12, 0.45);
        s.insert(s.end(), b.begin(), b.end());
        return Wav(s);
    }
    }
    return {};
}

std::vector<TKlang> TKlangfolge::Next(const TTisch& Table, std::int64_t Now) {
    std::vector<TKlang> sounds;
    const bool same = FHave && FLast.Players.size() == Table.Players.size();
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
        TMove& move = FMoves[i];
        // A wall turns the way the ball rolls across it or along it.
        if (Now - move.At <= PauseMs && ((step.X * move.Step.X < 0 && std::abs(step.X) > 0.05) ||
                                         (step.Y * move.Step.Y < 0 && std::abs(step.Y) > 0.05)))
            bounce = true;
        move = {step, Now};
    }
    for (std::size_t i = 0; same && i < Table.Players.size(); ++i)
        dropped = dropped || (Table.IsHoled(i) && !FLast.IsHoled(i));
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
    if (QMediaDevices::audioOutputs().isEmpty() || !FDir.isValid())
        return;
    for (std::size_t i = 0; i < KlangCount; ++i) {
        const QString path = FDir.filePath(QStringLiteral("klang%1.wav").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(KlangWav(TKlang(i))) < 0)
            continue;
        file.close();
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(path));
        effect->setVolume(0.6f);
        FEffects[i] = std::move(effect);
    }
}

TKlaenge::~TKlaenge() = default;

void TKlaenge::Play(TKlang Klang) {
    if (FMuted)
        return;
    QSoundEffect* effect = FEffects[std::size_t(Klang)].get();
    if (effect && effect->status() != QSoundEffect::Error)
        effect->play();
}
