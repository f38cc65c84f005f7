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

void FrameFifo::pop(float *dst, int frames)
{
    frames = std::min(frames, m_size);
    if (dst)
        peek(dst, 0, frames);
    m_head = (m_head + frames) % m_capacity;
    m_size -= frames;
}

namespace {

// R2 ("faster"), in real time; high consistency so the pitch may change while it runs; the
// short window halves the delay and keeps a tone's level; phases are reset at transients
// only outside the range of musical fundamentals (with crisp transients a held note comes
// out up to 1 % off its pitch); stereo channels are shifted together so the image (and a
// centred voice) stays where it was.
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
    RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionWindowShort |
    RubberBandStretcher::OptionTransientsMixed | RubberBandStretcher::OptionChannelsTogether;

// How far ahead the shifter reads, in multiples of the stretcher's preferred start pad: the
// stretcher holds back up to about 4.3 pads of what it was given (measured over block
// sizes 64..4096 and shifts of −6..+6, with changes while running), and the lookahead must
// cover that so a block's shifted frames are always there.
constexpr int kLookaheadPads = 6;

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
    m_input.assign(static_cast<std::size_t>(m_lookahead + maxBlock) * ch, 0.0f);
    m_wetBlock.assign(static_cast<std::size_t>(maxBlock) * ch, 0.0f);
    m_planar.assign(ch, std::vector<float>(static_cast<std::size_t>(maxBlock), 0.0f));
    for (auto &plane : m_planar)
        m_planarPtrs.push_back(plane.data());
    warmUp();
}

void PitchShifter::warmUp()
{
    // Rubber Band's resampler sizes its filter tables for the ratio it meets; a ratio
    // larger than any before grows them (an allocation and a free). Every key once up and
    // once down, here on the API thread, leaves them big enough for any change the mixer
    // makes later (measured: none over thousands of changes and resets).
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= kMaxSemitones - kMinSemitones; ++i) {
            setPitch(pass == 0 ? kMinSemitones + i : kMaxSemitones - i);
            feedStretcher(nullptr, std::min(512, m_maxBlock));
        }
    }
    setPitch(0);
    feedStretcher(nullptr, std::min(512, m_maxBlock));
    m_stretcher->reset();
    m_wet.clear();
}

PitchShifter::~PitchShifter() = default;

bool PitchShifter::bypassed(int target) const
{
    return target == 0 && !m_running && m_dry.size() == 0;
}

void PitchShifter::setPitch(int semitones)
{
    m_stretcher->setPitchScale(std::pow(2.0, semitones / 12.0));
    m_applied = semitones;
}

void PitchShifter::engage(int target)
{
    // The stretcher starts over: its preferred pad of silence first, its start delay
    // dropped from what comes out, so what it gives lines up with what it was given. Then
    // what is queued to be given out, so the shifted sound takes over where the plain one is.
    m_stretcher->reset();
    setPitch(target);
    m_wet.clear();
    m_discard = static_cast<int>(m_stretcher->getStartDelay());
    feedStretcher(nullptr, static_cast<int>(m_stretcher->getPreferredStartPad()));
    for (int done = 0; done < m_dry.size();) {
        const int n = std::min(m_dry.size() - done, m_maxBlock);
        m_dry.peek(m_wetBlock.data(), done, n);
        feedStretcher(m_wetBlock.data(), n);
        done += n;
    }
    m_running = true;
}

void PitchShifter::feedStretcher(const float *interleaved, int frames)
{
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, m_maxBlock);
        for (std::size_t c = 0; c < ch; ++c) {
            float *plane = m_planar[c].data();
            if (!interleaved) {
                std::fill(plane, plane + n, 0.0f);
                continue;
            }
            const float *src = interleaved + static_cast<std::size_t>(done) * ch + c;
            for (int i = 0; i < n; ++i)
                plane[i] = src[static_cast<std::size_t>(i) * ch];
        }
        m_stretcher->process(m_planarPtrs.data(), static_cast<std::size_t>(n), false);
        collectWet(); // its own output buffer stays small (and is never grown)
        done += n;
    }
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
        setPitch(target); // high consistency: the stretcher glides to it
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
        feedStretcher(m_input.data(), real);
        feedStretcher(nullptr, silence);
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
            // Equal power: the two sounds are at different pitches, so their powers add.
            const float angle = m_mix * 1.5707964f;
            const float a = std::sin(angle);
            const float b = std::cos(angle);
            for (std::size_t c = 0; c < ch; ++c)
                o[c] = o[c] * b + w[c] * a;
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
