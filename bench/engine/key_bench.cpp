// What the key change costs: a minute of stereo 44.1 kHz music-like audio read through a
// decoding channel with the program's effect chain, with and without a transposition, in
// multiples of real time (seconds of audio per second of processor time, best of three).
// The shifter's own figure is the difference of the two. Also the first
// BASS_ChannelSetTranspose of a channel, which makes the shifter on the calling thread.
// Prints figures; asserts nothing. Usage: bench_engine_key [seconds of audio, default 60]
#include "audio/bass.h"
#include "audio/engine/engine_config.h"
#include "fixture_writers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// A chord with a slow swell, a thump on every half second and a little noise.
vokrin::fixtures::Pcm programme(double seconds)
{
    vokrin::fixtures::Pcm pcm;
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    pcm.samples.resize(frames * 2);
    uint32_t noise = 7;
    const double notes[] = {130.8, 164.8, 196.0, 261.6, 523.3, 1046.5};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double chord = 0;
        for (double f : notes)
            chord += std::sin(2 * std::numbers::pi * f * t) / 6.0;
        const double beat = std::fmod(t, 0.5);
        const double thump = std::exp(-beat * 25) * std::sin(2 * std::numbers::pi * 55 * beat);
        for (std::size_t c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double n = ((noise >> 8) / 8388608.0 - 1.0) * 0.04;
            const double v = 0.4 * (0.6 + 0.3 * std::sin(0.6 * t)) * chord + 0.35 * thump + n;
            pcm.samples[i * 2 + c] =
                static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
        }
    }
    return pcm;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void setEffects(HSTREAM s)
{
    const float centres[10] = {80, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
    const float gains[10] = {6, 4, -3, 2, -5, 3, -2, 5, -4, 7};
    for (int b = 0; b < 10; ++b) {
        const BASS_FXPARAMEQ eq{centres[b], 18, gains[b]};
        BASS_FXSetParameters(BASS_ChannelSetFX(s, BASS_FX_PARAMEQ, 1), &eq);
    }
    const BASS_FXCOMPRESSOR comp{3, 10, 200, -20, 3, 4};
    BASS_FXSetParameters(BASS_ChannelSetFX(s, BASS_FX_COMPRESSOR, 1), &comp);
    const BASS_FXECHO echo{30, 40, 333, 333, -1};
    BASS_FXSetParameters(BASS_ChannelSetFX(s, BASS_FX_ECHO, 1), &echo);
    const BASS_FXREVERB reverb{0, -10, 1000, 0.001f};
    BASS_FXSetParameters(BASS_ChannelSetFX(s, BASS_FX_REVERB, 1), &reverb);
}

// Processor seconds to read the whole file (best of three), -1 on failure.
double readCost(const fs::path &wav, bool effects, int semitones)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const HSTREAM s = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_STREAM_DECODE);
        if (!s)
            return -1;
        if (effects)
            setEffects(s);
        if (semitones != 0)
            BASS_ChannelSetTranspose(s, semitones);
        std::vector<float> block(2 * 4096);
        const double start = cpuSeconds();
        while (BASS_ChannelGetData(s, block.data(),
                                   static_cast<DWORD>(block.size() * 4) | BASS_DATA_FLOAT) +
                   1 >
               1) {
        }
        const double took = cpuSeconds() - start;
        BASS_StreamFree(s);
        best = best < 0 ? took : std::min(best, took);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    char pattern[] = "/tmp/vokrin-bench-key-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path wav = fs::path(pattern) / "programme.wav";
    std::printf("writing %.0f s of stereo 44.1 kHz audio in %s ...\n", seconds, pattern);
    if (!vokrin::fixtures::writeWav(wav, programme(seconds)))
        return 1;
    vokrin::engine::setManualClock(true);
    if (!BASS_Init(0, kRate, 0, nullptr, nullptr))
        return 1;

    const double plain = readCost(wav, false, 0);
    const double effects = readCost(wav, true, 0);
    std::printf("\nread through a decoding channel, x real time (processor time, best of 3):\n");
    std::printf("  decode                         %8.0fx\n", seconds / plain);
    std::printf("  decode + effects               %8.0fx\n", seconds / effects);
    for (int semitones : {2, -3, 6, -6}) {
        const double shifted = readCost(wav, true, semitones);
        const double keyOnly = readCost(wav, false, semitones);
        std::printf("  decode + key %+d + effects      %8.1fx   the shifter alone %6.1fx "
                    "(goal 20x); decode + key %+d %6.1fx\n",
                    semitones, seconds / shifted, seconds / (shifted - effects), semitones,
                    seconds / keyOnly);
    }

    // The first transposition of a channel makes its shifter (and warms it through every
    // key) on the calling thread; later ones only hand the key over.
    const HSTREAM s = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_STREAM_DECODE);
    const auto t0 = std::chrono::steady_clock::now();
    BASS_ChannelSetTranspose(s, 2);
    const auto t1 = std::chrono::steady_clock::now();
    BASS_ChannelSetTranspose(s, 3);
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("\nfirst BASS_ChannelSetTranspose of a channel: %.1f ms; a later one: %.3f ms\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count());
    BASS_Free();
    fs::remove_all(pattern);
    return 0;
}
