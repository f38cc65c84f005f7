#include "pitch_shifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vokrin::engine {

using RubberBand::RubberBandStretcher;

void FrameFifo::allocate(int channels, int capacityFrames)
{
    m_channels = channels;
    m_capacity = capacityFrames;
    m_data.assign(static_cast<std::size_t>(channels) * static_cast<std::size_t>(capacityFrames),
                  0.0f);
    clear();
}

void FrameFifo::push(const float *src, int frames)
{
    frames = std::min(frames, space());
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (int done = 0; done < frames;) {
        const int at = (m_head + m_size) % m_capacity;
        const int n = std::min(frames - done, m_capacity - at);
        float *dst = &m_data[static_cast<std::size_t>(at) * ch];
        if (src)
            std::memcpy(dst, src + static_cast<std::size_t>(done) * ch, n * ch * sizeof(float));
        else
            std::memset(dst, 0, n * ch * sizeof(float));
        m_size += n;
        done += n;
    }
}

void FrameFifo::peek(float *dst, int offset, int frames) const
{
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (int done = 0; done < frames;) {
        const int at = (m_head + offset + done) % m_capacity;
        const int n = std::min(frames - done, m_capacity - at);
        std::memcpy(dst + static_cast<std::size_t>(done) * ch,
                    &m_data[static_cast<std::size_t>(at) * ch], n * ch * sizeof(float));
        done += n;
    }
}

void FrameFifo::poke(const float *src, int offset, int frames)
{
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (int done = 0; done < frames;) {
        const int at = (m_head + offset + done) % m_capacity;
        const int n = std::min(frames - done, m_capacity - at);
        std::memcpy(&m_data[static_cast<std::size_t>(at) * ch],
                    src + static_cast<std::size_t>(done) * ch, n * ch * sizeof(float));
        done += n;
    }
}

void FrameFifo::swap(FrameFifo &other) noexcept
{
    std::swap(m_channels, other.m_channels);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_head, other.m_head);
    std::swap(m_size, other.m_size);
    m_data.swap(other.m_data);
}

void FrameFifo::pop(float *dst, int frames)
{
    frames = std::min(frames, m_size);
    if (dst)
        peek(dst, 0, frames);
    m_head = (m_head + frames) % m_capacity;
    m_size -= frames;
}

namespace {

// R2 ("faster"), in real time, stretching only (the pitch is the resampler's): the short
// window halves the delay and keeps a tone's level; phases are reset at transients only
// outside the range of musical fundamentals (with crisp transients a held note comes out
// up to 1 % off its pitch); stereo channels are stretched together so the image (and a
// centred voice) stays where it was.
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionTransientsMixed |
    RubberBandStretcher::OptionChannelsTogether;

// How far ahead the shifter reads, in multiples of the stretcher's preferred start pad: the
// stretcher holds back up to about 4.9 pads of the source (at +6, where it is fed the
// source read 1.41 times as fast; measured over block sizes 64..4096 with changes of key),
// and the lookahead must cover that so a block's shifted frames are always there.
constexpr int kLookaheadPads = 6;

// In real time the stretcher's output lags its input by its start delay when it neither
// stretches nor squeezes, and by less the more it stretches: measured on clicks, 0.4 start
// delays less per unit of ratio above 1 (and more below), for every key.
constexpr double kDelayPerRatio = 0.4;

double ratioOf(int semitones)
{
    return std::pow(2.0, semitones / 12.0);
}

// One frame of `frame` fading out while `fadingIn` fades in, `share` (0..1) of the way: at
// equal power, as two sounds at different pitches add their powers, not their amplitudes.
void crossfade(float *frame, const float *fadingIn, float share, std::size_t channels)
{
    const float angle = share * 1.5707964f;
    const float in = std::sin(angle);
    const float out = std::cos(angle);
    for (std::size_t c = 0; c < channels; ++c)
        frame[c] = frame[c] * out + fadingIn[c] * in;
}

} // namespace

PitchShifter::PitchShifter(int rate, int channels, int maxBlock)
    : m_channels(channels), m_maxBlock(maxBlock),
      m_fadeFrames(std::max(1, rate / 50)), // 20 ms: no click, and heard at once
      m_stretcher(std::make_unique<RubberBandStretcher>(
          static_cast<std::size_t>(rate), static_cast<std::size_t>(channels), kOptions, 1.0, 1.0))
{
    m_stretcher->setMaxProcessSize(static_cast<std::size_t>(maxBlock));
    m_lookahead = kLookaheadPads * static_cast<int>(m_stretcher->getPreferredStartPad());
    const std::size_t ch = static_cast<std::size_t>(channels);
    m_dry.allocate(channels, m_lookahead + maxBlock);
    m_wet.allocate(channels, m_lookahead + 3 * maxBlock);
    m_oldWet.allocate(channels, m_lookahead + 3 * maxBlock);
    m_reader.allocate(channels, m_lookahead + 2 * maxBlock);
    m_input.assign(static_cast<std::size_t>(m_lookahead + maxBlock) * ch, 0.0f);
    m_wetBlock.assign(static_cast<std::size_t>(maxBlock) * ch, 0.0f);
    m_oldBlock.assign(static_cast<std::size_t>(maxBlock) * ch, 0.0f);
    m_read.assign(ch + 1, std::vector<float>(static_cast<std::size_t>(maxBlock), 0.0f));
    m_planar.assign(ch, std::vector<float>(static_cast<std::size_t>(maxBlock), 0.0f));
    for (std::size_t c = 0; c < ch; ++c) {
        m_readPtrs.push_back(m_read[c].data());
        m_planarPtrs.push_back(m_planar[c].data());
    }
    m_silencePtrs.assign(ch, m_read[ch].data()); // stays silent
    warmUp();
}

void PitchShifter::warmUp()
{
    // The stretcher sizes its buffers for the ratio it meets; a ratio larger than any
    // before grows them (an allocation and a free). Every key once up and once down, here
    // on the API thread, leaves them big enough for any key the mixer sets later.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= kMaxSemitones - kMinSemitones; ++i) {
            m_stretcher->setTimeRatio(ratioOf(pass == 0 ? kMinSemitones + i : kMaxSemitones - i));
            feedSilence(512);
        }
    }
    m_stretcher->setTimeRatio(1.0);
    feedSilence(512);
    m_stretcher->reset();
    m_wet.clear();
}

PitchShifter::~PitchShifter() = default;

bool PitchShifter::bypassed(int target) const
{
    return target == 0 && !m_running && m_dry.size() == 0;
}

void PitchShifter::engage(int target)
{
    // The stretcher starts over: its preferred pad of silence first, its start delay
    // dropped from what comes out, so what it gives lines up with what it was given. Then
    // what is queued to be given out, so the shifted sound takes over where the plain one is.
    //
    // It takes a new ratio on its next process(), and a reset keeps the window sizes the
    // last ratio chose: it is brought back to 1 first, as it is on a new shifter, or a
    // steady tone may come out several dB low.
    const double ratio = ratioOf(target);
    m_stretcher->setTimeRatio(1.0);
    feedSilence(512);
    m_stretcher->reset();
    m_stretcher->setTimeRatio(ratio);
    m_applied = target;
    m_wet.clear();
    // The stretcher's output is the source read at `ratio` and stretched back: the source's
    // own frames, late by its start delay.
    const double startDelay = static_cast<double>(m_stretcher->getStartDelay());
    m_discard = static_cast<int>(std::lround(startDelay * (1.0 - kDelayPerRatio * (ratio - 1.0))));
    m_reader.reset();
    m_reader.setStep(ratio);
    feedSilence(static_cast<int>(m_stretcher->getPreferredStartPad()));
    for (int done = 0; done < m_dry.size();) {
        const int n = std::min(m_dry.size() - done, m_maxBlock);
        m_dry.peek(m_wetBlock.data(), done, n);
        readAndFeed(m_wetBlock.data(), n);
        done += n;
    }
    m_running = true;
}

void PitchShifter::changeKey(int target)
{
    // The old key's frames ready to be given out are kept, the new key's are made for the
    // same source frames, and the first of them fade in over the old ones as far as both
    // reach: at least the margin between the lookahead and what the stretcher holds back,
    // about 13 ms at +6.
    m_wet.swap(m_oldWet);
    engage(target);
    const int fade = std::min({m_fadeFrames, m_wet.size(), m_oldWet.size()});
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (int done = 0; done < fade;) {
        const int n = std::min(fade - done, m_maxBlock);
        m_wet.peek(m_wetBlock.data(), done, n);
        m_oldWet.peek(m_oldBlock.data(), done, n);
        for (int i = 0; i < n; ++i) {
            const float share = static_cast<float>(done + i + 1) / static_cast<float>(fade + 1);
            const std::size_t k = static_cast<std::size_t>(i) * ch;
            crossfade(&m_oldBlock[k], &m_wetBlock[k], share, ch);
        }
        m_wet.poke(m_oldBlock.data(), done, n);
        done += n;
    }
    m_oldWet.clear();
}

void PitchShifter::readAndFeed(const float *interleaved, int frames)
{
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, std::min(m_maxBlock, m_reader.space()));
        m_reader.push(
            interleaved ? interleaved + static_cast<std::size_t>(done) * m_channels : nullptr, n);
        done += n;
        for (;;) {
            const int got = m_reader.pull(m_readPtrs.data(), m_maxBlock);
            if (got == 0)
                break;
            feedStretcher(m_readPtrs.data(), got);
        }
    }
}

void PitchShifter::feedSilence(int frames)
{
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, m_maxBlock);
        feedStretcher(m_silencePtrs.data(), n);
        done += n;
    }
}

void PitchShifter::feedStretcher(const float *const *planar, int frames)
{
    m_stretcher->process(planar, static_cast<std::size_t>(frames), false);
    collectWet(); // its own output buffer stays small (and is never grown)
}

void PitchShifter::collectWet()
{
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (;;) {
        const int available = static_cast<int>(m_stretcher->available());
        if (available <= 0)
            return;
        const int n = static_cast<int>(m_stretcher->retrieve(
            m_planarPtrs.data(), static_cast<std::size_t>(std::min(available, m_maxBlock))));
        if (n <= 0)
            return;
        int from = std::min(n, m_discard);
        m_discard -= from;
        for (int i = from; i < n;) {
            const int k = std::min({n - i, m_maxBlock, m_wet.space()});
            if (k <= 0)
                break; // cannot happen while the lookahead covers the stretcher's hold-back
            for (int f = 0; f < k; ++f)
                for (std::size_t c = 0; c < ch; ++c)
                    m_wetBlock[static_cast<std::size_t>(f) * ch + c] = m_planar[c][i + f];
            m_wet.push(m_wetBlock.data(), k);
            i += k;
        }
    }
}

int PitchShifter::inputFor(int out, int target)
{
    if (target != 0 && !m_running)
        engage(target);
    else if (target != 0 && target != m_applied)
        changeKey(target);
    if (m_fresh && m_running)
        m_mix = target != 0 ? 1.0f : 0.0f; // a new place: nothing to fade from
    m_goal = target != 0 ? 1.0f : 0.0f;
    const int want = m_running ? out + m_lookahead - m_dry.size() : out - m_dry.size();
    return std::max(0, want);
}

int PitchShifter::outputFrom(int available, int out) const
{
    if (m_running)
        return std::clamp(available - (m_lookahead - m_dry.size()), 0, out);
    return std::min(out, available + m_dry.size());
}

int PitchShifter::process(int real, int silence, float *output, int out)
{
    m_dry.push(m_input.data(), real);
    m_dry.push(nullptr, silence);
    m_silenceQueued += silence;
    if (m_running) {
        readAndFeed(m_input.data(), real);
        readAndFeed(nullptr, silence);
    }
    const int given = std::min(out, m_dry.size());
    const int sourceGiven = std::min(given, m_dry.size() - m_silenceQueued);
    m_dry.pop(output, given);
    m_silenceQueued = std::min(m_silenceQueued, m_dry.size());
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    if (given < out)
        std::fill(output + static_cast<std::size_t>(given) * ch,
                  output + static_cast<std::size_t>(out) * ch, 0.0f);

    if (m_running || m_mix > 0.0f) {
        const int wet = std::min(out, m_wet.size());
        m_wet.pop(m_wetBlock.data(), wet);
        std::fill(m_wetBlock.begin() + static_cast<std::ptrdiff_t>(wet) * m_channels,
                  m_wetBlock.begin() + static_cast<std::ptrdiff_t>(out) * m_channels, 0.0f);
        const float step = 1.0f / static_cast<float>(m_fadeFrames);
        for (int i = 0; i < out; ++i) {
            float *o = output + static_cast<std::size_t>(i) * ch;
            const float *w = &m_wetBlock[static_cast<std::size_t>(i) * ch];
            if (m_mix == 1.0f && m_goal == 1.0f) {
                std::copy(w, w + ch, o);
                continue;
            }
            if (m_mix == 0.0f && m_goal == 0.0f)
                continue; // the plain sound, untouched
            m_mix =
                m_goal > m_mix ? std::min(m_goal, m_mix + step) : std::max(m_goal, m_mix - step);
            crossfade(o, w, m_mix, ch);
        }
        if (m_goal == 0.0f && m_mix == 0.0f) {
            // Faded out: stop feeding it; the lookahead is given back as plain frames.
            m_running = false;
            m_wet.clear();
        }
    }
    if (out > 0)
        m_fresh = false;
    return sourceGiven;
}

void PitchShifter::reset()
{
    m_dry.clear();
    m_wet.clear();
    m_silenceQueued = 0;
    m_running = false;
    m_mix = 0.0f;
    m_fresh = true;
}

} // namespace vokrin::engine
