#pragma once

#include <vector>

namespace vokrin::engine {

// Reads a stream of frames at a speed that may change at any frame: each frame it gives out
// is the stream at a read position that then moves on by step() frames. A windowed sinc
// reconstructs the stream between its frames, with its cut-off lowered by the step when it
// reads faster than 1, so a speed-up (a higher pitch) does not fold the top of the spectrum
// back down. Linear phase: a frame given out is centred on its read position, no delay.
//
// allocate() on any thread; everything else allocates, locks and frees nothing.
class SincResampler
{
public:
    static constexpr double kMaxStep = 2.0;

    // capacityFrames: the most frames pushed and not yet read past at any time.
    void allocate(int channels, int capacityFrames);
    // The stream starts over, with silence before its first frame.
    void reset();
    // Source frames per frame given out, from the next frame given out (0 < step ≤ kMaxStep).
    void setStep(double step);
    double step() const { return m_step; }
    // How many frames push() takes now.
    int space() const;
    // src null: silence.
    void push(const float *interleaved, int frames);
    // Gives out up to maxFrames frames, one plane per channel, as far as the frames pushed
    // reach (a frame needs the stream up to the filter's reach past its read position).
    int pull(float *const *planar, int maxFrames);

private:
    void makeRoom(int frames);

    int m_channels = 0;
    int m_history = 0; // frames kept behind the read position: the longest reach
    std::vector<std::vector<float>> m_planes;
    std::vector<float> m_weights;
    int m_end = 0;       // frames held in the planes
    int m_at = 0;        // read position, in frames of the planes: its whole frames
    double m_frac = 0.0; // and the fraction past them (kept apart, so moving the planes
                         // never rounds it)
    double m_step = 1.0;
    double m_cutoff = 1.0; // of the stream's Nyquist frequency
    double m_reach = 0.0;  // frames either side of the read position the filter spans
};

} // namespace vokrin::engine
