// The key change on decoding channels: a tone read through BASS_ChannelGetData comes out
// at the shifted pitch, at its level, with the file's length; key 0 is the plain sound bit
// for bit; the calls refuse keys out of range and bad handles.
#include "engine_test_support.h"
#include "key_signal.h"

#include <climits>

namespace vokrin::enginetest {
namespace {

constexpr int kRate = 44100;

std::string writeTone(double seconds, double hz)
{
    const fs::path path = vokrin::testing::makeTempDir("key") / "tone.wav";
    EXPECT_TRUE(
        vokrin::fixtures::writeWav(path, vokrin::fixtures::sine(kRate, 2, seconds, hz, 0.5)));
    return path.string();
}

// Reads a decoding channel to its end as floats, `block` bytes at a time; `before` runs
// before each read with the frames read so far.
template <typename Before>
std::vector<float> readFloats(DWORD channel, Before before, DWORD block = 4096 * 8)
{
    std::vector<float> all;
    std::vector<float> buffer(block / sizeof(float));
    for (;;) {
        before(all.size() / 2);
        const DWORD got = BASS_ChannelGetData(channel, buffer.data(), block | BASS_DATA_FLOAT);
        if (got == static_cast<DWORD>(-1) || got == 0)
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + got / sizeof(float));
    }
    return all;
}

std::vector<float> readFloats(DWORD channel)
{
    return readFloats(channel, [](std::size_t) {});
}

struct KeyCase
{
    int semitones;
    double hz; // what a 440 Hz tone reads at that key
};

class TransposedTone : public ManualClockTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(TransposedTone, ReadsAtTheShiftedPitchWithItsLevelAndLength)
{
    const std::string tone = writeTone(3.0, 440.0);
    const HSTREAM plain = BASS_StreamCreateFile(FALSE, tone.c_str(), 0, 0, BASS_STREAM_DECODE);
    const HSTREAM shifted = BASS_StreamCreateFile(FALSE, tone.c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(shifted, 0u);
    ASSERT_TRUE(BASS_ChannelSetTranspose(shifted, GetParam().semitones));
    EXPECT_EQ(BASS_ChannelGetTranspose(shifted), GetParam().semitones);

    const std::vector<float> a = readFloats(plain);
    const std::vector<float> b = readFloats(shifted);
    EXPECT_EQ(b.size(), a.size()) << "as many frames as the file has";
    if (::testing::Test::HasFailure())
        return;
    EXPECT_EQ(BASS_StreamGetLength(shifted), BASS_StreamGetLength(plain));
    EXPECT_EQ(BASS_ChannelGetPosition(shifted), BASS_StreamGetLength(plain));

    // The steady middle, clear of the start and of the tail.
    const std::vector<float> left = channelOf(b, 2);
    const std::vector<float> right = channelOf(b, 2, 1);
    const std::vector<float> plainLeft = channelOf(a, 2);
    const int from = kRate / 2;
    const int to = 5 * kRate / 2;
    EXPECT_NEAR(toneHz(left, kRate, from, to), GetParam().hz, GetParam().hz * 0.005);
    EXPECT_NEAR(toneHz(right, kRate, from, to), GetParam().hz, GetParam().hz * 0.005);
    const double levelDb = 20 * std::log10(rmsOf(left, from, to) / rmsOf(plainLeft, from, to));
    EXPECT_NEAR(levelDb, 0.0, 1.0);
    std::printf("%+d semitones: %.2f Hz, level %+.2f dB\n", GetParam().semitones,
                toneHz(left, kRate, from, to), levelDb);
}

INSTANTIATE_TEST_SUITE_P(Keys, TransposedTone,
                         ::testing::Values(KeyCase{2, 493.88}, KeyCase{-3, 369.99},
                                           KeyCase{6, 622.25}, KeyCase{-6, 311.13}),
                         [](const auto &param) {
                             const int s = param.param.semitones;
                             return (s < 0 ? "down" : "up") + std::to_string(std::abs(s));
                         });

// A key set again after another one (here the far end, then back to 0) sounds as a key
// set on a fresh channel: pitch and level.
TEST_P(TransposedTone, SoundsTheSameAfterAnotherKey)
{
    const std::string tone = writeTone(4.0, 440.0);
    const HSTREAM s = BASS_StreamCreateFile(FALSE, tone.c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(s, 0u);
    const int other = GetParam().semitones > 0 ? -6 : 6;
    const std::vector<float> b =
        channelOf(readFloats(
                      s,
                      [&](std::size_t frames) {
                          if (frames == 0)
                              BASS_ChannelSetTranspose(s, other);
                          if (frames == kRate / 2)
                              BASS_ChannelSetTranspose(s, 0);
                          if (frames == kRate)
                              BASS_ChannelSetTranspose(s, GetParam().semitones);
                      },
                      441 * 8),
                  2);
    const int from = 3 * kRate / 2;
    const int to = 7 * kRate / 2;
    EXPECT_NEAR(toneHz(b, kRate, from, to), GetParam().hz, GetParam().hz * 0.005);
    const double levelDb = 20 * std::log10(rmsOf(b, from, to) / (0.5 / std::sqrt(2.0)));
    EXPECT_NEAR(levelDb, 0.0, 1.0);
}

using KeyZero = ManualClockTest;

// Key 0 is the channel's own sound: never set, set to 0, and back at 0 after +2 once the
// fade back and the shifter's lookahead are given out.
TEST_F(KeyZero, IsThePlainSoundBitForBit)
{
    const std::string song = fixture("ramp_44100_stereo.wav");
    const HSTREAM plain = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, BASS_STREAM_DECODE);
    const HSTREAM zero = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, BASS_STREAM_DECODE);
    const HSTREAM back = BASS_StreamCreateFile(FALSE, song.c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(plain, 0u);
    ASSERT_TRUE(BASS_ChannelSetTranspose(zero, 0));
    const std::vector<float> a = readFloats(plain);
    const std::vector<float> b = readFloats(zero);
    ASSERT_EQ(a, b);

    const std::size_t up = kRate / 2;
    const std::size_t down = kRate;
    const std::vector<float> c = readFloats(
        back,
        [&](std::size_t frames) {
            if (frames == up)
                BASS_ChannelSetTranspose(back, 2);
            if (frames == down)
                BASS_ChannelSetTranspose(back, 0);
        },
        441 * 8);
    ASSERT_EQ(c.size(), a.size());
    EXPECT_NE(std::vector<float>(c.begin() + 2 * up, c.begin() + 2 * down),
              std::vector<float>(a.begin() + 2 * up, a.begin() + 2 * down))
        << "the key was changed in between";
    const std::size_t settled = down + kRate / 5; // 20 ms fade and ~70 ms lookahead
    EXPECT_EQ(std::vector<float>(c.begin() + 2 * settled, c.end()),
              std::vector<float>(a.begin() + 2 * settled, a.end()));
}

// A music module is shifted like a stream: its spectrum (four voices of one sampled
// waveform, notes changing) is the plain one stretched by the ratio of the key.
TEST_F(KeyZero, ShiftsAMusicModuleToo)
{
    const std::string song = fixture("song.mod");
    for (int semitones : {2, -3}) {
        const HMUSIC plain = BASS_MusicLoad(FALSE, song.c_str(), 0, 0, BASS_MUSIC_DECODE, kRate);
        const HMUSIC shifted = BASS_MusicLoad(FALSE, song.c_str(), 0, 0, BASS_MUSIC_DECODE, kRate);
        ASSERT_NE(shifted, 0u);
        ASSERT_TRUE(BASS_ChannelSetTranspose(shifted, semitones));
        const std::vector<float> a = channelOf(readFloats(plain), 2);
        const std::vector<float> b = channelOf(readFloats(shifted), 2);
        EXPECT_EQ(a.size(), b.size());
        EXPECT_EQ(BASS_StreamGetLength(shifted), BASS_StreamGetLength(plain));
        // Summed over one stretch of each note, clear of the note changes.
        std::vector<double> pa(560, 0.0);
        std::vector<double> pb(560, 0.0);
        for (double at : {0.5, 2.5, 4.4, 6.4, 8.4, 10.3, 12.3, 14.2}) {
            const std::vector<double> ma = magnitudes(a, static_cast<int>(at * kRate), 4096, 559);
            const std::vector<double> mb = magnitudes(b, static_cast<int>(at * kRate), 4096, 559);
            for (std::size_t k = 0; k < pa.size(); ++k) {
                pa[k] += ma[k];
                pb[k] += mb[k];
            }
        }
        const double ratio = spectralRatio(pa, pb);
        std::printf("module at %+d: spectrum stretched by %.4f (%.4f asked)\n", semitones, ratio,
                    semitoneRatio(semitones));
        EXPECT_NEAR(ratio, semitoneRatio(semitones), semitoneRatio(semitones) * 0.01);
        BASS_MusicFree(plain);
        BASS_MusicFree(shifted);
    }
}

struct BadCall
{
    const char *name;
    bool validHandle;
    int semitones;
    int error;
};

class TransposeErrors : public ManualClockTest, public ::testing::WithParamInterface<BadCall>
{
};

TEST_P(TransposeErrors, AreRefusedAndLeaveTheKey)
{
    const HSTREAM s = BASS_StreamCreateFile(FALSE, fixture("ramp_44100_stereo.wav").c_str(), 0, 0,
                                            BASS_STREAM_DECODE);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(BASS_ChannelSetTranspose(s, 3));
    const DWORD handle = GetParam().validHandle ? s : s + 1000;
    EXPECT_FALSE(BASS_ChannelSetTranspose(handle, GetParam().semitones));
    EXPECT_EQ(BASS_ErrorGetCode(), GetParam().error);
    EXPECT_EQ(BASS_ChannelGetTranspose(s), 3);
    if (!GetParam().validHandle) {
        EXPECT_EQ(BASS_ChannelGetTranspose(handle), BASS_TRANSPOSE_ERROR);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, TransposeErrors,
                         ::testing::Values(BadCall{"sevenDown", true, -7, BASS_ERROR_ILLPARAM},
                                           BadCall{"sevenUp", true, 7, BASS_ERROR_ILLPARAM},
                                           BadCall{"badHandle", false, 2, BASS_ERROR_HANDLE}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace vokrin::enginetest
