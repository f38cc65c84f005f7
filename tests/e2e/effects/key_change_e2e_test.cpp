// The key change heard through the real device: a 440 Hz tone played from the catalogue,
// F6 twice while it plays, then F7; the recorded pitch and the window's caption follow.
#include "e2e_harness.h"
#include "main_window_driver.h"
#include "recording.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using vokrin::e2e::openListFile;
using vokrin::e2e::Program;
using vokrin::e2e::Recording;
using vokrin::e2e::waitForMainWindow;

constexpr int kRate = 44100;
constexpr double kToneHz = 440;
constexpr double kAmplitude = 0.25;

TEST(EffectsE2E, F6TwiceRaisesTheHeardToneTwoSemitonesAndF7BringsItBack)
{
    VOKRIN_E2E_SERVERS(x, sound);
    Program vokrin(x, &sound);
    ASSERT_TRUE(vokrin.started());

    const QString work = vokrin.workDir();
    const QString list = vokrin::e2e::writeToneSong(work, kToneHz, kAmplitude);
    ASSERT_FALSE(list.isEmpty());

    const QString window = waitForMainWindow(x);
    ASSERT_FALSE(window.isEmpty()) << "no main window";
    const QString opened = openListFile(x, window, list);
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();
    auto caption = [&] { return x.xdotool({"getwindowname", window}); };

    const QString raw = work + "/heard.raw";
    ASSERT_TRUE(sound.startRecording(raw));
    const std::int64_t start = vokrin::e2e::pressEnterToPlay(x, window, raw, kAmplitude / 4);
    ASSERT_GE(start, 0) << "Enter played nothing";

    // Each stretch is measured from a second after its keys, long after the change has
    // reached the sink.
    ASSERT_TRUE(sound.waitForMoreRecorded(2.0));
    const qint64 raisedAt = sound.recordedFrames();
    ASSERT_TRUE(x.sendKeys(window, {"F6", "F6"}));
    EXPECT_TRUE(vokrin::e2e::waitUntil(
        [&] { return caption() == QStringLiteral("Вокрин — тональность +2"); }, 10000))
        << "caption: " << caption().toStdString();
    ASSERT_TRUE(sound.waitForMoreRecorded(2.5));
    const qint64 backAt = sound.recordedFrames();
    ASSERT_TRUE(x.sendKeys(window, {"F7"}));
    EXPECT_TRUE(
        vokrin::e2e::waitUntil([&] { return caption() == QStringLiteral("Вокрин"); }, 10000))
        << "caption: " << caption().toStdString();
    ASSERT_TRUE(sound.waitForMoreRecorded(2.5));
    sound.stopRecording();

    const Recording heard = Recording::load(raw);
    const std::size_t second = kRate;
    const std::size_t before = std::size_t(raisedAt) - second - second / 5;
    const std::size_t raised = std::size_t(raisedAt) + second + second / 5;
    const std::size_t back = std::size_t(backAt) + second + second / 5;
    ASSERT_GE(before, std::size_t(start)) << "the tone was heard too late";
    ASSERT_GE(heard.frames(), back + second) << "the recording is too short";

    const double twoUp = kToneHz * std::pow(2.0, 2.0 / 12.0); // 493.9 Hz
    EXPECT_NEAR(heard.toneFrequency(before, second), kToneHz, kToneHz * 0.005);
    EXPECT_NEAR(heard.toneFrequency(raised, second), twoUp, twoUp * 0.005);
    EXPECT_NEAR(heard.toneFrequency(back, second), kToneHz, kToneHz * 0.005);
    EXPECT_NEAR(20 * std::log10(heard.rms(raised, second) / heard.rms(before, second)), 0.0, 1.0)
        << "the shifted tone keeps its level";

    ASSERT_TRUE(x.closeWindow(window));
    EXPECT_EQ(vokrin.waitForExit(60000), 0) << vokrin.output().toStdString();
}

} // namespace
