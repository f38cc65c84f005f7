// The key change's resampler, measured on what it gives out: a tone read at each step comes
// out at its frequency times the step and at its own level, a tone above the new Nyquist
// frequency is gone, an impulse lands where its read position says (no delay), and the
// result does not depend on how the frames were pushed and pulled.
#include "audio/engine/sinc_resampler.h"
#include "key_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vokrin::enginetest {
namespace {

using vokrin::engine::SincResampler;

constexpr int kRate = 44100;

// Stereo frames: a tone on the left, the same tone at half its level on the right.
std::vector<float> stereoTone(double hz, double amplitude, int frames)
{
    std::vector<float> x(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate);
        x[2 * static_cast<std::size_t>(i)] = static_cast<float>(v);
        x[2 * static_cast<std::size_t>(i) + 1] = static_cast<float>(v / 2);
    }
    return x;
}

// Pushes `in` in blocks of the given sizes (in turn), pulling after each push in pieces of
// at most `pullSize`; returns both channels given out.
std::vector<std::vector<float>> readThrough(SincResampler &r, const std::vector<float> &in,
                                            const std::vector<int> &blocks, int pullSize)
{
    std::vector<std::vector<float>> out(2);
    std::vector<float> left(static_cast<std::size_t>(pullSize));
    std::vector<float> right(static_cast<std::size_t>(pullSize));
    float *planes[2] = {left.data(), right.data()};
    const int frames = static_cast<int>(in.size() / 2);
    std::size_t b = 0;
    for (int done = 0; done < frames;) {
        const int n = std::min({blocks[b++ % blocks.size()], frames - done, r.space()});
        r.push(in.data() + static_cast<std::size_t>(done) * 2, n);
        done += n;
        for (int got; (got = r.pull(planes, pullSize)) > 0;) {
            out[0].insert(out[0].end(), left.begin(), left.begin() + got);
            out[1].insert(out[1].end(), right.begin(), right.begin() + got);
        }
    }
    return out;
}

class ReadAtAStep : public ::testing::TestWithParam<double>
{
};

TEST_P(ReadAtAStep, MovesTheToneByTheStepAndKeepsItsLevel)
{
    const double step = GetParam();
    const int frames = kRate;
    SincResampler r;
    r.allocate(2, 4096);
    r.setStep(step);
    const auto out = readThrough(r, stereoTone(1000.0, 0.5, frames), {441, 97, 1024, 3}, 256);
    // All but the last frames, which need the stream beyond its end.
    EXPECT_NEAR(static_cast<double>(out[0].size()), frames / step, 40.0);
    const int from = 200;
    const int to = static_cast<int>(out[0].size()) - 200;
    EXPECT_NEAR(toneHz(out[0], kRate, from, to), 1000.0 * step, 1000.0 * step * 1e-4);
    EXPECT_NEAR(20 * std::log10(rmsOf(out[0], from, to) / (0.5 / std::sqrt(2.0))), 0.0, 0.05);
    EXPECT_NEAR(20 * std::log10(rmsOf(out[1], from, to) / (0.25 / std::sqrt(2.0))), 0.0, 0.05)
        << "each channel is its own";
}

INSTANTIATE_TEST_SUITE_P(KeysAndBeyond, ReadAtAStep,
                         ::testing::Values(0.7071, 0.8409, 0.9439, 1.1225, 1.4142, 2.0));

// Read 1.41 times as fast, 18 kHz would come out at 25.5 kHz, past the Nyquist frequency,
// and fold back to 18.6 kHz: it must be filtered out instead. 10 kHz stays.
TEST(SincResampler, FiltersWhatAFasterReadWouldFoldBack)
{
    struct Case
    {
        double hz;
        double lowestDb;
        double highestDb;
    };
    for (const Case c : {Case{18000.0, -200.0, -60.0}, Case{10000.0, -0.2, 0.2}}) {
        SincResampler r;
        r.allocate(2, 4096);
        r.setStep(std::sqrt(2.0));
        const auto out = readThrough(r, stereoTone(c.hz, 0.5, kRate / 2), {512}, 512);
        const int to = static_cast<int>(out[0].size()) - 100;
        const double db = 20 * std::log10(rmsOf(out[0], 100, to) / (0.5 / std::sqrt(2.0)) + 1e-12);
        std::printf("%.0f Hz read at 1.41: %.1f dB\n", c.hz, db);
        EXPECT_GE(db, c.lowestDb) << c.hz << " Hz";
        EXPECT_LE(db, c.highestDb) << c.hz << " Hz";
    }
}

// An impulse at source frame 1000 read with a step of 1.25 is centred on output frame 800:
// the filter is symmetric about the read position, so nothing is delayed.
TEST(SincResampler, PlacesAnImpulseWhereItsReadPositionIs)
{
    std::vector<float> in(2 * 3000, 0.0f);
    in[2 * 1000] = in[2 * 1000 + 1] = 1.0f;
    SincResampler r;
    r.allocate(2, 4096);
    r.setStep(1.25);
    const auto out = readThrough(r, in, {3000}, 4096);
    const auto peak = std::max_element(
        out[0].begin(), out[0].end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - out[0].begin(), 800);
    EXPECT_NEAR(out[0][799], out[0][801], 1e-6) << "symmetric about it";
}

// Small capacity (the stream is moved to the front of its buffer again and again), odd
// blocks, pulls of one frame, and a reset after another stream: the same frames as one push
// into a new resampler.
TEST(SincResampler, GivesTheSameFramesHoweverItIsFed)
{
    const std::vector<float> in = stereoTone(523.25, 0.7, 20000);
    SincResampler fresh;
    fresh.allocate(2, 40000);
    fresh.setStep(1.3);
    const auto whole = readThrough(fresh, in, {20000}, 40000);

    SincResampler reused;
    reused.allocate(2, 300);
    reused.setStep(1.3);
    readThrough(reused, stereoTone(80.0, 0.3, 5000), {7, 255, 1, 64}, 1);
    reused.reset();
    const auto pieces = readThrough(reused, in, {7, 255, 1, 64}, 1);
    ASSERT_EQ(whole[0].size(), pieces[0].size());
    EXPECT_EQ(whole[0], pieces[0]);
    EXPECT_EQ(whole[1], pieces[1]);
}

} // namespace
} // namespace vokrin::enginetest
