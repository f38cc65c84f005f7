#pragma once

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

private:
    int m_channels = 0;
    int m_capacity = 0;
    int m_head = 0;
    int m_size = 0;
    std::vector<float> m_data;
};

// Transposes a channel by whole semitones at the same tempo (Rubber Band's R2 engine in
// real time). It sits between the decoded, resampled frames and the effect chain.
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

    // Source frames taken but not given out yet (what the listener is behind the source).
    int delay() const { return m_dry.size() - m_silenceQueued; }

private:
    void warmUp();
    void engage(int target);
    void feedStretcher(const float *interleaved, int frames);
    void collectWet();
    void setPitch(int semitones);

    const int m_channels;
    const int m_maxBlock;
    const int m_fadeFrames;
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    int m_lookahead = 0;
    bool m_running = false;  // the stretcher is fed
    bool m_fresh = true;     // nothing given out since the last reset: no fade needed
    int m_applied = 0;       // semitones the stretcher is set to
    int m_discard = 0;       // the stretcher's start delay still to drop
    int m_silenceQueued = 0; // silence at the back of m_dry (past the source's end)
    float m_mix = 0.0f;      // share of the shifted sound, 0..1
    float m_goal = 0.0f;     // where m_mix fades to
    FrameFifo m_dry;         // source frames taken, not yet given out
    FrameFifo m_wet;         // the same frames, shifted (as far as the stretcher has them)
    std::vector<float> m_input;
    std::vector<float> m_wetBlock;
    std::vector<std::vector<float>> m_planar; // one channel's frames for the stretcher
    std::vector<float *> m_planarPtrs;
};

} // namespace vokrin::engine
