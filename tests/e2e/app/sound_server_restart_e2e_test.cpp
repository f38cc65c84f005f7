// The sound server dies mid-song (a crash, an update) and a new one starts on the same
// socket. While nothing is heard the highlight stands still and the program answers keys;
// once the server is back the song is heard again from where it was cut off, the lines
// light on in order with what is heard, and closing the window ends the program cleanly.
//
// The track is a rising tone whose pitch tells the time: 300 Hz at its start, 100 Hz more
// every second, so a few hundredths of a second of the recording say where in the song
// they come from.
#include "content/list_file.h"
#include "content/project_file.h"
#include "e2e_harness.h"
#include "fixture_writers.h"
#include "main_window_driver.h"
#include "recording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using vokrin::e2e::LineLook;
using vokrin::e2e::lookOfLine;
using vokrin::e2e::Program;
using vokrin::e2e::Recording;
using vokrin::e2e::waitUntil;
using vokrin::e2e::waitUntilShown;

constexpr int kRate = 44100;
constexpr double kStartHz = 300;
constexpr double kRiseHzPerSecond = 100;
constexpr int kLines = 10;
constexpr double kTrackSeconds = kLines + 1.0;
// Line k's cue: half a second in, then one a second.
constexpr double cueSecondsOf(int line)
{
    return 0.5 + line;
}
// Heard from this level (0..1 of full scale) on; the tone is 0.4.
constexpr double kHeardLevel = 0.05;
// How far the lit line may trail or lead what has been heard: the 33 ms tick, the
// recorder's latency, and a grab or a repaint that a loaded machine delays.
constexpr double kSlackSeconds = 0.35;
// The window whose pitch is measured: 50 ms.
constexpr std::size_t kPitchWindow = kRate / 20;

vokrin::fixtures::Pcm risingTone()
{
    vokrin::fixtures::Pcm pcm{kRate, 2, {}};
    const auto frames = static_cast<std::size_t>(kTrackSeconds * kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase = 2 * std::numbers::pi * (kStartHz * t + kRiseHzPerSecond * t * t / 2);
        const auto sample = static_cast<int16_t>(std::lround(0.4 * 32767 * std::sin(phase)));
        pcm.samples.insert(pcm.samples.end(), {sample, sample});
    }
    return pcm;
}

// Seconds of the track heard around the middle of `count` recorded frames from `first`.
double trackSecondsAround(const Recording &heard, std::size_t first, std::size_t count)
{
    return (heard.toneFrequency(first, count) - kStartHz) / kRiseHzPerSecond;
}

// How much of `count` frames from `first` is silent, in ms: 5-ms blocks without sound.
double silentMsIn(const Recording &heard, std::size_t first, std::size_t count)
{
    constexpr std::size_t kBlock = kRate / 200;
    double silent = 0;
    for (std::size_t block = first; block + kBlock <= first + count; block += kBlock)
        if (heard.rms(block, kBlock) < 0.01)
            silent += 5;
    return silent;
}

int lineDueAt(double trackSeconds)
{
    int due = -1;
    for (int line = 0; line < kLines; ++line)
        if (cueSecondsOf(line) <= trackSeconds)
            due = line;
    return due;
}

// The lit line of a picture: -1 when none; -2 when a row is unreadable or more than one
// is lit.
int litLine(const QImage &window)
{
    int lit = -1;
    for (int line = 0; line < kLines; ++line) {
        const LineLook look = lookOfLine(window, line);
        if (look == LineLook::Unreadable || (look == LineLook::Lit && lit >= 0))
            return -2;
        if (look == LineLook::Lit)
            lit = line;
    }
    return lit;
}

TEST(SoundServerRestartE2E, HighlightHoldsKeysAnsweredAndTheSongGoesOnFromTheHeardPlace)
{
    VOKRIN_E2E_SERVERS(x, sound);
    Program vokrin(x, &sound, vokrin::e2e::kRedHintSettings);
    ASSERT_TRUE(vokrin.started());
    const QString work = vokrin.workDir();
    const QString track = work + "/rising.wav";
    ASSERT_TRUE(vokrin::fixtures::writeWav(track.toStdString(), risingTone()));
    vokrin::content::SongProject project;
    project.backingTrackName = QFile::encodeName(track);
    for (int line = 0; line < kLines; ++line) {
        project.lines.append("WWWWWWWW");
        // 16-bit stereo: a cue is 4 bytes a frame.
        project.cues.append(static_cast<quint32>(cueSecondsOf(line) * kRate) * 4);
    }
    vokrin::content::writeProjectFile(work + "/rising.lyp", project);
    vokrin::content::writeListFile(work + "/songs.lyl", {work + "/rising.lyp"});

    const QString window = vokrin::e2e::waitForMainWindow(x);
    ASSERT_FALSE(window.isEmpty()) << "no main window; the program "
                                   << (vokrin.finished() ? "ended" : "runs") << ", it wrote:\n"
                                   << vokrin.output().toStdString();
    const QString opened = vokrin::e2e::openListFile(x, window, work + "/songs.lyl");
    ASSERT_TRUE(opened.isEmpty()) << opened.toStdString();

    // Played until the middle of line 2's second, then the server is killed.
    const QString beforeFile = work + "/before.raw";
    ASSERT_TRUE(sound.startRecording(beforeFile));
    const std::int64_t start = vokrin::e2e::pressEnterToPlay(x, window, beforeFile, kHeardLevel);
    ASSERT_GE(start, 0) << "Enter played nothing";
    const double killAt = (cueSecondsOf(2) + cueSecondsOf(3)) / 2;
    ASSERT_TRUE(
        waitUntil([&] { return (sound.recordedFrames() - start) >= killAt * kRate; }, 30000, 5));
    sound.kill();
    QElapsedTimer silence;
    silence.start();

    // What was heard last: the pitch just before the recording's last loud frame.
    const Recording before = Recording::load(beforeFile);
    std::int64_t lastLoud = -1;
    for (std::size_t frame = before.frames(); frame-- > static_cast<std::size_t>(start);)
        if (std::abs(before.samples[2 * frame]) > kHeardLevel * 32768) {
            lastLoud = static_cast<std::int64_t>(frame);
            break;
        }
    ASSERT_GT(lastLoud, static_cast<std::int64_t>(kPitchWindow + kRate / 100));
    const std::size_t beforeWindow =
        static_cast<std::size_t>(lastLoud) - kRate / 100 - kPitchWindow;
    const double heardLast = trackSecondsAround(before, beforeWindow, kPitchWindow) +
                             (kPitchWindow / 2.0 + kRate / 100.0) / kRate;
    const double recordedSeconds = static_cast<double>(lastLoud - start) / kRate;
    std::printf("heard last before the kill: %.3f s of the track (%.3f s recorded from the "
                "start, %.0f ms of it dropouts)\n",
                heardLast, recordedSeconds,
                silentMsIn(before, static_cast<std::size_t>(start),
                           static_cast<std::size_t>(lastLoud - start)));
    // The recording runs ahead of the track by what the sink dropped, a few tens of ms.
    EXPECT_NEAR(heardLast, recordedSeconds, 0.15) << "the pitch does not tell the time";
    const int litAtKill = lineDueAt(heardLast);

    // Three seconds without a server: the highlight holds, and keys are answered (Esc
    // folds the panel and brings it back, R lights the reverb and puts it out again, so
    // what is heard afterwards is the plain tone).
    // A picture taken while the window repaints (the panel folding) may show a row halfway
    // and is not judged; a handful at most.
    int halfwayPictures = 0;
    const auto highlightHolds = [&](const QImage &shown) {
        const int lit = litLine(shown);
        if (lit == -2) {
            ++halfwayPictures;
            return true;
        }
        EXPECT_GE(lit, lineDueAt(heardLast - kSlackSeconds)) << "the lit line went back";
        EXPECT_LE(lit, lineDueAt(heardLast + kSlackSeconds))
            << "a line lit while nothing was heard, " << silence.elapsed() << " ms into it";
        return true;
    };
    const auto keyShows = [&](const char *key, bool (*shows)(const QImage &)) {
        EXPECT_TRUE(x.sendKeys(window, {QString::fromLatin1(key)}));
        return waitUntilShown(x, window, [&](const QImage &shown) {
            highlightHolds(shown);
            return shows(shown);
        });
    };
    EXPECT_TRUE(keyShows("Escape", vokrin::e2e::controlPanelHidden)) << "Esc did not fold";
    EXPECT_TRUE(keyShows("Escape", vokrin::e2e::reverbLedUnlit)) << "Esc did not unfold";
    EXPECT_TRUE(keyShows("r", vokrin::e2e::reverbLedLit)) << "R did not light the reverb";
    EXPECT_TRUE(keyShows("r", vokrin::e2e::reverbLedUnlit)) << "R did not put it out";
    while (silence.elapsed() < 3000) {
        const QImage shown = x.grab(window);
        ASSERT_FALSE(shown.isNull());
        highlightHolds(shown);
    }
    const qint64 silentMs = silence.elapsed();

    // A new server on the same socket: the song is heard again within 2 s of its return,
    // from where it was cut off.
    ASSERT_TRUE(sound.restart()) << sound.why().toStdString();
    QElapsedTimer back;
    back.start();
    const QString afterFile = work + "/after.raw";
    ASSERT_TRUE(sound.startRecording(afterFile));
    const std::int64_t again = Recording::waitForFrameAbove(
        afterFile, kHeardLevel, int(std::max<qint64>(0, 2000 - back.elapsed())));
    const qint64 backMs = back.elapsed();
    ASSERT_GE(again, 0) << "the song was not heard within 2 s of the server's return";
    ASSERT_TRUE(waitUntil([&] { return sound.recordedFrames() > again + kRate; }, 10000, 10));
    const Recording after = Recording::load(afterFile);
    // The pitch is read a fifth of a second on, past the first moments of the new stream
    // (the sink may run dry once while it starts), and taken back to where the sound came.
    const std::size_t afterWindow = static_cast<std::size_t>(again) + kRate / 5;
    const double heardFirst = trackSecondsAround(after, afterWindow, kPitchWindow) -
                              (kPitchWindow / 2.0 + kRate / 5.0) / kRate;
    std::printf("silent for %lld ms; heard again %lld ms after the new server came, from %.3f s "
                "of the track (%+.0f ms from where it was cut off); %.0f ms of dropouts in its "
                "first second\n",
                static_cast<long long>(silentMs), static_cast<long long>(backMs), heardFirst,
                (heardFirst - heardLast) * 1000,
                silentMsIn(after, static_cast<std::size_t>(again), kRate));
    EXPECT_NEAR(heardFirst, heardLast, 0.3) << "the song did not go on from the heard place";

    // The lines light on in order, each with what is heard, to the last one.
    const auto heardNow = [&] {
        return heardFirst + static_cast<double>(sound.recordedFrames() - again) / kRate;
    };
    std::vector<bool> seenLit(kLines, false);
    int lastLit = litAtKill;
    const bool reachedTheEnd = waitUntil(
        [&] {
            const double from = heardNow();
            const QImage shown = x.grab(window);
            const double to = heardNow();
            const int lit = litLine(shown);
            if (lit == -2) {
                ++halfwayPictures;
                return false;
            }
            EXPECT_GE(lit, lineDueAt(from - kSlackSeconds)) << "at " << from << " s";
            EXPECT_LE(lit, lineDueAt(to + kSlackSeconds)) << "at " << to << " s";
            EXPECT_GE(lit, lastLit) << "lines light in order";
            if (lit >= 0) {
                seenLit[std::size_t(lit)] = true;
                lastLit = std::max(lastLit, lit);
            }
            return lit == kLines - 1;
        },
        30000, 20);
    EXPECT_TRUE(reachedTheEnd) << "the last line was never lit";
    EXPECT_LE(halfwayPictures, 5) << "rows unreadable, or two lines lit, in many pictures";
    for (int line = litAtKill + 1; line < kLines; ++line)
        EXPECT_TRUE(seenLit[std::size_t(line)]) << "line " << line << " was never seen lit";
    sound.stopRecording();

    ASSERT_TRUE(x.closeWindow(window));
    EXPECT_EQ(vokrin.waitForExit(60000), 0) << vokrin.output().toStdString();
}

} // namespace
