#pragma once

#include "sinc_resampler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace vokrin::engine {

// Interleaved frames in a fixed circle, first in first out. Sized once; never allocates.
class FrameFifo
{
public:
    void allocate(int channels, int capacityFrames);
    int size() const { return m_size; }
    int space() const { return m_capacity - m_size; }
    void clear() { m_head = m_size = 0; }
    // src null: silence.
    void push(const float *src, int frames);
    // dst null: dropped.
    void pop(float *dst, int frames);
    // Copies `frames` frames from `offset` frames behind the head, without taking them.
    void peek(float *dst, int offset, int frames) const;
    // Writes over `frames` frames from `offset` frames behind the head.
    void poke(const float *src, int offset, int frames);
    void swap(FrameFifo &other) noexcept;

private:
    int m_channels = 0;
    int m_capacity = 0;
    int m_head = 0;
    int m_size = 0;
    std::vector<float> m_data;
};

// Transposes a channel by whole semitones at the same tempo. It sits between the decoded,
// resampled frames and the effect chain.
//
// The source is read faster (higher) or slower (lower) by the key's ratio, which moves the
// pitch and the tempo together, and Rubber Band's R2 engine in real time stretches the
// result back by the same ratio, which moves the tempo alone. Our own resampler does the
// reading, not the stretcher's: Rubber Band's built-in one, with a ratio that may change,
// works out its filter tap by tap and cost more than the stretching itself.
//
// A change of key starts the stretcher over at the new key on the frames queued to be given
// out, as engaging does, and fades from what the old key had ready to the new key's frames;
// so every key sounds as it does when first set (a stretcher that goes on through a change
// of ratio may lose a steady tone's level by several dB), lines up with the source as
// exactly, and is heard at once.
//
// While engaged it reads ahead: it has taken delay() more source frames than it has given
// out, and the frames it gives out are the source's in their own time, so a heard frame is
// the source frame less delay(). Engaging takes the lookahead at once and disengaging gives
// it back over the next blocks, so the sound neither skips nor repeats, and once the
// crossfade back and the drain are over the source passes through untouched, bit for bit.
//
// Made on the API thread; everything else runs on the one thread that mixes (or reads) the
// channel, and allocates, locks and frees nothing.
class PitchShifter
{
public:
    static constexpr int kMinSemitones = -6;
    static constexpr int kMaxSemitones = 6;

    // maxBlock: the most frames one process() call gives out.
    PitchShifter(int rate, int channels, int maxBlock);
    ~PitchShifter();
    PitchShifter(const PitchShifter &) = delete;
    PitchShifter &operator=(const PitchShifter &) = delete;

    // Whether the source passes through untouched with `target` semitones asked for.
    bool bypassed(int target) const;
    // Takes up `target` for the next block (engages the stretcher if needed) and says how
    // many source frames giving `out` frames takes.
    int inputFor(int out, int target);
    // The most frames it can give out (≤ out) when only `available` source frames are there.
    int outputFrom(int available, int out) const;
    // Where the caller puts the source frames for process(): room for inputFor(maxBlock).
    float *input() { return m_input.data(); }
    // Takes `real` frames from input() followed by `silence` frames of silence (past the
    // end of the source), and writes `out` frames to `output`. Returns how many of those
    // are the source's (fewer than `out` only once the source has ended and its last frame
    // is out).
    int process(int real, int silence, float *output, int out);
    // After a seek: what it holds belongs to the old place.
    void reset();
    // The caller gave out source frames past it (while bypassed): a key set now fades in
    // from them rather than cutting in.
    void passedBy() { m_fresh = false; }

    // Source frames taken but not given out yet (what the listener is behind the source).
    int delay() const { return m_dry.size() - m_silenceQueued; }

private:
    void warmUp();
    void engage(int target);
    void changeKey(int target);
    void readAndFeed(const float *interleaved, int frames);
    void feedSilence(int frames);
    void feedStretcher(const float *const *planar, int frames);
    void collectWet();

    const int m_channels;
    const int m_maxBlock;
    const int m_fadeFrames;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    SincResampler m_reader;
    int m_lookahead = 0;
    bool m_running = false;  // the stretcher is fed
    bool m_fresh = false;    // nothing heard since the last reset: no fade needed
    int m_applied = 0;       // semitones the stretcher runs at
    int m_discard = 0;       // the stretcher's start delay still to drop
    int m_silenceQueued = 0; // silence at the back of m_dry (past the source's end)
    float m_mix = 0.0f;      // share of the shifted sound, 0..1
    float m_goal = 0.0f;     // where m_mix fades to
    FrameFifo m_dry;         // source frames taken, not yet given out
    FrameFifo m_wet;         // the same frames, shifted (as far as the stretcher has them)
    FrameFifo m_oldWet;      // at a change of key: the old key's, to fade from
    std::vector<float> m_input;
    std::vector<float> m_wetBlock;
    std::vector<float> m_oldBlock;
    std::vector<std::vector<float>> m_read; // the resampler's frames, one plane per channel
    std::vector<float *> m_readPtrs;
    std::vector<float *> m_silencePtrs;
    std::vector<std::vector<float>> m_planar; // the stretcher's frames, one plane per channel
    std::vector<float *> m_planarPtrs;
};

} // namespace vokrin::engine
