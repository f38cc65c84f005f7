// The key change on a played channel, on the manual clock: the position counts the
// shifter's delay (clicks are heard where it says), a change is heard at once and without
// a click, and seeks, stop and play and the end of the track work with a key set.
#include "engine_test_support.h"
#include "key_signal.h"

#include <cmath>

namespace vokrin::enginetest {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441; // the clock advances in 10 ms steps

fs::path keyDir()
{
    static const fs::path dir = vokrin::testing::makeTempDir("key-play");
    return dir;
}

std::string writeSong(const std::string &name, const vokrin::fixtures::Pcm &pcm)
{
    const fs::path path = keyDir() / name;
    EXPECT_TRUE(vokrin::fixtures::writeWav(path, pcm));
    return path.string();
}

double seconds(DWORD channel)
{
    return BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetPosition(channel));
}

// What a played channel renders, block by block, with the position reported after each.
struct Playback
{
    std::vector<float> left;        // rendered, left channel
    std::vector<double> positionAt; // frames: position (s) after block i, at frame (i+1)*kBlock
    // The position (s) reported for the moment output frame `frame` is played.
    double positionFor(double frame) const
    {
        const double block = frame / kBlock - 1.0;
        if (block <= 0)
            return positionAt.front();
        const std::size_t i = static_cast<std::size_t>(block);
        if (i + 1 >= positionAt.size())
            return positionAt.back();
        const double f = block - static_cast<double>(i);
        return positionAt[i] + f * (positionAt[i + 1] - positionAt[i]);
    }
};

// Renders `frames` frames in clock steps; `step(frame)` runs before each step.
template <typename Step> void renderInto(Playback &p, DWORD channel, int frames, Step step)
{
    for (int done = 0; done < frames; done += kBlock) {
        step(static_cast<int>(p.left.size()));
        const std::vector<float> out = render(kBlock);
        const std::vector<float> left = channelOf(out, 2);
        p.left.insert(p.left.end(), left.begin(), left.end());
        p.positionAt.push_back(seconds(channel));
    }
}

using KeyPlayback = ManualClockTest;

// Plays eight clicks from 1 s on, calling `step(frame)` before each clock step, and holds
// each click heard (the loudest place within 50 ms of where it could be: a shifted click
// is spread over a few milliseconds) to the position reported when it was played.
template <typename Step> void expectClicksHeardWhereThePositionSays(Step step)
{
    std::vector<uint64_t> at;
    for (int i = 0; i < 8; ++i)
        at.push_back(static_cast<uint64_t>(kRate + i * 11025 + (i * 7919) % 2001));
    const std::string song = writeSong("clicks.wav", vokrin::fixtures::clicks(kRate, 2, 5.0, at));
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    Playback p;
    renderInto(p, s, 5 * kRate, [&](int frame) { step(s, frame); });
    for (std::size_t i = 1; i < p.positionAt.size(); ++i)
        ASSERT_GE(p.positionAt[i], p.positionAt[i - 1]) << "the position stepped back";
    for (uint64_t click : at) {
        const int from = static_cast<int>(click) - 2205;
        const int peak = static_cast<int>(
            std::max_element(p.left.begin() + from, p.left.begin() + from + 2 * 2205 + 3000,
                             [](float x, float y) { return std::fabs(x) < std::fabs(y); }) -
            p.left.begin());
        const double heardMs = (p.positionFor(peak) - static_cast<double>(click) / kRate) * 1000;
        std::printf("click at %.3f s heard at output %.3f s, the position then %+.2f ms off\n",
                    static_cast<double>(click) / kRate, static_cast<double>(peak) / kRate, heardMs);
        EXPECT_NEAR(heardMs, 0.0, 5.0);
    }
}

TEST_F(KeyPlayback, ClicksAreHeardWhereThePositionSaysWithTheKeyUp)
{
    // Up by four while it plays, before the first click: the shifter engages mid-song.
    expectClicksHeardWhereThePositionSays([](HSTREAM s, int frame) {
        if (frame == 3 * kRate / 10)
            BASS_ChannelSetTranspose(s, 4);
    });
}

// Changes of key between the clicks, up and down, across 0 and back to the plain sound:
// each key lines up with the source as the first did.
TEST_F(KeyPlayback, ClicksStayWhereThePositionSaysAcrossChangesOfKey)
{
    expectClicksHeardWhereThePositionSays([](HSTREAM s, int frame) {
        const int keys[] = {4, -5, 6, -1, 0, 2};
        for (int i = 0; i < 6; ++i)
            if (frame == 3 * kRate / 10 + i * 24 * kBlock)
                BASS_ChannelSetTranspose(s, keys[i]);
    });
}

struct KeyChange
{
    int from;
    int to;
};

class KeyChanges : public ManualClockTest, public ::testing::WithParamInterface<KeyChange>
{
};

// A change while the tone plays is heard within 100 ms of the call, and the transition has
// no click: no step between samples far above the tones' own steepest (the equal-power
// fade between two pitches may lift the sum by up to √2 for a moment). After it the tone
// has its level, as in a key set on a fresh channel.
TEST_P(KeyChanges, AreHeardAtOnceWithoutAClick)
{
    const std::string song =
        writeSong("tone.wav", vokrin::fixtures::sine(kRate, 2, 3.0, 440.0, 0.5));
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelSetTranspose(s, GetParam().from));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    const int change = kRate / 2;
    Playback p;
    renderInto(p, s, kRate + kRate / 2, [&](int frame) {
        if (frame == change)
            BASS_ChannelSetTranspose(s, GetParam().to);
    });
    const double before = 440.0 * semitoneRatio(GetParam().from);
    const double target = 440.0 * semitoneRatio(GetParam().to);
    EXPECT_NEAR(toneHz(p.left, kRate, change - kRate / 4, change), before, before * 0.005);
    // The frequency in 10 ms windows: the first window at the new pitch.
    int heardAt = -1;
    for (int from = change; from + kBlock <= static_cast<int>(p.left.size()); from += 110) {
        if (std::fabs(toneHz(p.left, kRate, from, from + kBlock) - target) < target * 0.01) {
            heardAt = from + kBlock;
            break;
        }
    }
    ASSERT_GE(heardAt, 0) << "the new pitch never came";
    const double ms = (heardAt - change) * 1000.0 / kRate;
    EXPECT_LE(ms, 100.0);
    EXPECT_NEAR(toneHz(p.left, kRate, kRate, kRate + kRate / 2), target, target * 0.005);
    const double levelDb =
        20 * std::log10(rmsOf(p.left, kRate, kRate + kRate / 2) / (0.5 / std::sqrt(2.0)));
    EXPECT_NEAR(levelDb, 0.0, 1.0);
    const double own = 0.5 * 2 * M_PI * std::max(before, target) / kRate;
    const double step = largestStep(p.left, change - kBlock, change + kRate / 4);
    std::printf("%+d to %+d: heard after %.1f ms; largest step %.4f, the tones' own %.4f\n",
                GetParam().from, GetParam().to, ms, step, own);
    EXPECT_LT(step, 1.6 * own);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyChanges,
                         ::testing::Values(KeyChange{0, 2}, KeyChange{2, -3}, KeyChange{-3, 4},
                                           KeyChange{6, 5}, KeyChange{6, -6}, KeyChange{2, 0}),
                         [](const auto &param) {
                             auto name = [](int k) {
                                 return (k < 0 ? "down" : "up") + std::to_string(std::abs(k));
                             };
                             return name(param.param.from) + "_to_" + name(param.param.to);
                         });

// A seek drops what the shifter holds: after jumping from the tone into silence nothing
// of the tone is heard, and the position is the new place at once.
TEST_F(KeyPlayback, ASeekLeavesNothingOfTheOldPlace)
{
    vokrin::fixtures::Pcm pcm = vokrin::fixtures::sine(kRate, 2, 2.0, 440.0, 0.5);
    const vokrin::fixtures::Pcm quiet = vokrin::fixtures::silence(kRate, 2, 2.0);
    pcm.samples.insert(pcm.samples.end(), quiet.samples.begin(), quiet.samples.end());
    const std::string song = writeSong("tone_then_silence.wav", pcm);
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelSetTranspose(s, 2));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    Playback before;
    renderInto(before, s, kRate, [](int) {});
    EXPECT_GT(rmsOf(before.left, kRate / 2, kRate), 0.3) << "the tone plays, shifted";
    ASSERT_TRUE(BASS_ChannelSetPosition(s, BASS_ChannelSeconds2Bytes(s, 3.0)));
    Playback after;
    renderInto(after, s, kRate / 2, [](int) {});
    EXPECT_LT(rmsOf(after.left, 0, kRate / 2), 1e-4);
    EXPECT_NEAR(after.positionAt.front(), 3.0, 0.015);
}

// The end of the song ends the channel with a key set, after its last frame is out (the
// shifter's lookahead is given out, fed silence), and the position is the song's length.
TEST_F(KeyPlayback, TheEndOfTheSongEndsTheChannel)
{
    const std::string song =
        writeSong("short_tone.wav", vokrin::fixtures::sine(kRate, 2, 1.0, 440.0, 0.5));
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelSetTranspose(s, -3));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    Playback p;
    renderInto(p, s, 2 * kRate, [](int) {});
    EXPECT_EQ(BASS_ChannelIsActive(s), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelGetPosition(s), BASS_StreamGetLength(s));
    EXPECT_GT(rmsOf(p.left, kRate - kRate / 20, kRate - kRate / 100), 0.2)
        << "the song's last 50 ms are heard";
    EXPECT_LT(rmsOf(p.left, kRate + kRate / 10, 2 * kRate), 1e-3) << "and then nothing";
}

// Stopped with a key set, a channel plays on from the frame that was heard.
TEST_F(KeyPlayback, StopAndPlayGoOnFromTheHeardFrame)
{
    const std::string song =
        writeSong("tone2.wav", vokrin::fixtures::sine(kRate, 2, 3.0, 440.0, 0.5));
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelSetTranspose(s, 5));
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    render(kRate);
    const double heard = seconds(s);
    ASSERT_TRUE(BASS_ChannelStop(s));
    EXPECT_NEAR(seconds(s), heard, 0.001);
    render(kRate / 10);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    Playback p;
    renderInto(p, s, kRate / 2, [](int) {});
    EXPECT_NEAR(p.positionAt.front(), heard + static_cast<double>(kBlock) / kRate, 0.003);
    EXPECT_NEAR(toneHz(p.left, kRate, kRate / 10, kRate / 2), 440.0 * semitoneRatio(5),
                440.0 * semitoneRatio(5) * 0.005);
}

// The bit-exact key 0 holds on a played channel too: up two and back, then the render is
// the plain one sample for sample.
TEST_F(KeyPlayback, BackAtZeroThePlayedSoundIsThePlainOne)
{
    const std::string song = fixture("ramp_44100_stereo.wav");
    const HSTREAM plain = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(plain, FALSE));
    Playback a;
    renderInto(a, plain, 2 * kRate, [](int) {});
    BASS_StreamFree(plain);
    const HSTREAM s = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    Playback b;
    renderInto(b, s, 2 * kRate, [&](int frame) {
        if (frame == kRate / 2)
            BASS_ChannelSetTranspose(s, 2);
        if (frame == kRate)
            BASS_ChannelSetTranspose(s, 0);
    });
    const int settled = kRate + kRate / 5;
    EXPECT_NE(std::vector<float>(a.left.begin() + kRate / 2, a.left.begin() + kRate),
              std::vector<float>(b.left.begin() + kRate / 2, b.left.begin() + kRate));
    EXPECT_EQ(std::vector<float>(a.left.begin() + settled, a.left.end()),
              std::vector<float>(b.left.begin() + settled, b.left.end()));
    for (std::size_t i = 1; i < b.positionAt.size(); ++i)
        ASSERT_GE(b.positionAt[i], b.positionAt[i - 1]);
}

} // namespace
} // namespace vokrin::enginetest
