// When the game sounds, and what it plays.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestWait.h"
#include "U_Klang.h"

#include <QCheckBox>
#include <QFile>
#include <QSettings>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TTisch Balls(std::vector<TBallPos> Pos) {
    TTisch t;
    for (const TBallPos p : Pos) {
        TMitspieler m;
        m.Pos = p;
        t.Players.push_back(m);
        t.Holed.push_back(false);
    }
    return t;
}

} // namespace

// Each sound's file is built in, a 16-bit mono WAV of a fraction of a second.
TEST(Klang, SamplesAreShortWavFiles) {
    for (const TKlang k : {TKlang::Putt, TKlang::Bande, TKlang::Loch, TKlang::DuBistDran}) {
        QFile file(KlangDatei(k));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << KlangDatei(k).toStdString();
        const QByteArray wav = file.readAll();
        ASSERT_GT(wav.size(), 44);
        EXPECT_EQ(wav.left(4), "RIFF");
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(wav.mid(36, 4), "data");
        const auto data = qFromLittleEndian<quint32>(wav.constData() + 40);
        EXPECT_EQ(data + 44, quint32(wav.size()));
        EXPECT_LT(data, 22050u * 2u) << "under a second";
        // Qt Multimedia reads it from the resources as the window does.
        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc") + KlangDatei(k)));
        EXPECT_TRUE(WaitUntil([&] { return effect.status() != QSoundEffect::Loading; }));
        EXPECT_EQ(effect.status(), QSoundEffect::Ready);
    }
}

// Frame by frame: a ball that turns back bounced (heard at most every
// BounceGapMs), one that drops into the hole is heard, and so is the turn
// coming back; a ball that stops and rolls on, or rolls on evenly, is silent.
TEST(Klang, SoundsFollowTheFrames) {
    using K = std::vector<TKlang>;
    struct TStep {
        std::function<void(TTisch&)> Change;
        std::int64_t Ms; // after the frame before
        K Heard;
    };
    const auto move = [](double Dx, double Dy) {
        return [=](TTisch& T) {
            T.Players[0].Pos.X += Dx;
            T.Players[0].Pos.Y += Dy;
        };
    };
    const TStep steps[] = {
        {[](TTisch&) {}, 0, {}},
        {move(3, 0), 16, {}},
        {move(3, 1), 16, {}},
        {move(-3, 1), 16, {TKlang::Bande}}, // off a wall across its way
        {move(-3, -1), 16, {}},             // off a wall along it, too soon after the last
        {move(-3, -1), 100, {}},
        {move(-3, -1), 100, {}},
        {move(3, -1), 100, {TKlang::Bande}}, // and again, long enough after
        {[](TTisch&) {}, 200, {}},           // resting
        {move(3, 0), 16, {}},                // rolls on the other way after a pause: no bounce
        {[](TTisch& T) { T.Holed[1] = true; }, 16, {TKlang::Loch}},
        {[](TTisch& T) { T.MayShoot = true; }, 16, {TKlang::DuBistDran}},
        {[](TTisch&) {}, 16, {}},
        {[](TTisch& T) { T.Players.pop_back(); }, 16, {}}, // a player left: start afresh, nothing heard
    };
    TKlangfolge sounds;
    TTisch table = Balls({{100, 100}, {200, 200}});
    std::int64_t now = 1000;
    int i = 0;
    for (const TStep& s : steps) {
        SCOPED_TRACE(i++);
        s.Change(table);
        now += s.Ms;
        EXPECT_EQ(sounds.Next(table, now), s.Heard);
    }
}

// The mute switch beside the scores is remembered; without an audio device
// playing is silent and never an error.
TEST(Klang, MuteIsRememberedAndPlayingWithoutADeviceIsSilent) {
    TCourseDir course;
    QTemporaryDir config;
    TForm1::TOptions options;
    options.CourseFallbackDir = course.Path();
    options.SettingsFile = config.filePath("Puttpartie.conf");
    {
        TForm1 form(options);
        EXPECT_TRUE(form.C_Ton->isChecked());
        form.C_Ton->setChecked(false);
    }
    EXPECT_TRUE(QSettings(options.SettingsFile, QSettings::IniFormat).value("Ton/Stumm").toBool());
    TForm1 again(options);
    EXPECT_FALSE(again.C_Ton->isChecked());
    TKlaenge klaenge;
    for (const TKlang k : {TKlang::Putt, TKlang::Bande, TKlang::Loch, TKlang::DuBistDran})
        klaenge.Play(k);
}
