#include "sinc_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vokrin::engine {

namespace {

// Zero crossings of the sinc on either side, and table entries between two of them. With
// a Kaiser window of beta 8 the stop band is about 80 dB down; the pass band ends at 95 %
// of the Nyquist frequency so the transition lies below it, not across it.
constexpr int kZeroCrossings = 16;
constexpr int kResolution = 512;
constexpr double kKaiserBeta = 8.0;
constexpr double kPassband = 0.95;

double besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

// The windowed sinc from 0 to kZeroCrossings, with a zero after its end so the linear
// interpolation between entries may read one past the last.
const std::vector<float> &kernel()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(kZeroCrossings * kResolution + 2, 0.0f);
        const double norm = besselI0(kKaiserBeta);
        for (int i = 0; i < kZeroCrossings * kResolution; ++i) {
            const double u = static_cast<double>(i) / kResolution;
            const double x = std::numbers::pi * u;
            const double sinc = i == 0 ? 1.0 : std::sin(x) / x;
            const double r = u / kZeroCrossings;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm);
        }
        return t;
    }();
    return table;
}

} // namespace

void SincResampler::allocate(int channels, int capacityFrames)
{
    kernel();
    m_channels = channels;
    m_history = static_cast<int>(std::ceil(kZeroCrossings * kMaxStep / kPassband)) + 2;
    const std::size_t size = static_cast<std::size_t>(capacityFrames + 2 * m_history);
    m_planes.assign(static_cast<std::size_t>(channels), std::vector<float>(size, 0.0f));
    m_weights.assign(static_cast<std::size_t>(2 * m_history + 2), 0.0f);
    setStep(1.0);
    reset();
}

void SincResampler::reset()
{
    for (auto &plane : m_planes)
        std::fill(plane.begin(), plane.begin() + m_history, 0.0f);
    m_end = m_history;
    m_at = m_history;
    m_frac = 0.0;
}

void SincResampler::setStep(double step)
{
    m_step = std::clamp(step, 1e-3, kMaxStep);
    m_cutoff = kPassband * std::min(1.0, 1.0 / m_step);
    m_reach = kZeroCrossings / m_cutoff;
}

int SincResampler::space() const
{
    const int size = m_planes.empty() ? 0 : static_cast<int>(m_planes.front().size());
    const int keep = std::max(0, m_at - m_history);
    return size - (m_end - keep);
}

void SincResampler::makeRoom(int frames)
{
    const int size = static_cast<int>(m_planes.front().size());
    if (m_end + frames <= size)
        return;
    // Move what the filter still needs to the front.
    const int drop = std::max(0, m_at - m_history);
    for (auto &plane : m_planes)
        std::memmove(plane.data(), plane.data() + drop,
                     static_cast<std::size_t>(m_end - drop) * sizeof(float));
    m_end -= drop;
    m_at -= drop;
}

void SincResampler::push(const float *interleaved, int frames)
{
    frames = std::min(frames, space());
    makeRoom(frames);
    const std::size_t ch = static_cast<std::size_t>(m_channels);
    for (std::size_t c = 0; c < ch; ++c) {
        float *dst = m_planes[c].data() + m_end;
        if (!interleaved) {
            std::fill(dst, dst + frames, 0.0f);
            continue;
        }
        const float *src = interleaved + c;
        for (int i = 0; i < frames; ++i)
            dst[i] = src[static_cast<std::size_t>(i) * ch];
    }
    m_end += frames;
}

int SincResampler::pull(float *const *planar, int maxFrames)
{
    const std::vector<float> &table = kernel();
    const double scale = m_cutoff * kResolution; // table entries per frame of distance
    int given = 0;
    while (given < maxFrames) {
        const int first = m_at + static_cast<int>(std::ceil(m_frac - m_reach));
        const int last = m_at + static_cast<int>(std::floor(m_frac + m_reach));
        if (last >= m_end)
            break;
        const int taps = last - first + 1;
        double u = (static_cast<double>(first - m_at) - m_frac) * scale;
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k, u += scale) {
            const double a = std::fabs(u);
            const int i = std::min(static_cast<int>(a), kZeroCrossings * kResolution);
            const float f = static_cast<float>(a - i);
            const float w =
                table[static_cast<std::size_t>(i)] +
                (table[static_cast<std::size_t>(i) + 1] - table[static_cast<std::size_t>(i)]) * f;
            m_weights[static_cast<std::size_t>(k)] = w;
            sum += w;
        }
        // Normalised, so a steady level comes out at exactly its own level at any step.
        const float norm = sum != 0.0f ? 1.0f / sum : 0.0f;
        for (int c = 0; c < m_channels; ++c) {
            const float *x = m_planes[static_cast<std::size_t>(c)].data() + first;
            float acc = 0.0f;
            for (int k = 0; k < taps; ++k)
                acc += m_weights[static_cast<std::size_t>(k)] * x[k];
            planar[c][given] = acc * norm;
        }
        m_frac += m_step;
        const double whole = std::floor(m_frac);
        m_at += static_cast<int>(whole);
        m_frac -= whole;
        ++given;
    }
    return given;
}

} // namespace vokrin::engine
