#pragma once
// Measurements on rendered audio for the key-change tests: a tone's frequency, its level
// and the largest step from one sample to the next.
#include <algorithm>
#include <cmath>
#include <vector>

namespace vokrin::enginetest {

// One channel of interleaved audio.
inline std::vector<float> channelOf(const std::vector<float> &interleaved, int channels,
                                    int channel = 0)
{
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(channel); i < interleaved.size();
         i += static_cast<std::size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

// Frequency from the upward zero crossings in [from, to), each placed between its two
// samples; NaN with fewer than two crossings.
inline double toneHz(const std::vector<float> &x, int rate, int from, int to)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    to = std::min<int>(to, static_cast<int>(x.size()));
    for (int i = std::max(from, 1); i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return std::nan("");
    return (crossings - 1) * rate / (last - first);
}

inline double rmsOf(const std::vector<float> &x, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / std::max(1, to - from));
}

inline double largestStep(const std::vector<float> &x, int from, int to)
{
    double step = 0;
    for (int i = std::max(from, 1); i < std::min<int>(to, static_cast<int>(x.size())); ++i)
        step = std::max(step, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return step;
}

// Magnitude spectrum (Hann window, `size` samples from `from`), bins 0..maxBin.
inline std::vector<double> magnitudes(const std::vector<float> &x, int from, int size, int maxBin)
{
    std::vector<double> out(static_cast<std::size_t>(maxBin) + 1);
    for (int k = 0; k <= maxBin; ++k) {
        double re = 0;
        double im = 0;
        for (int i = 0; i < size; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / size);
            const double phase = 2 * M_PI * k * i / size;
            re += w * x[from + i] * std::cos(phase);
            im -= w * x[from + i] * std::sin(phase);
        }
        out[k] = std::hypot(re, im);
    }
    return out;
}

// The factor by which the spectrum `shifted` is the spectrum `plain` stretched along the
// frequency axis: the r in 1/2..2 that best matches shifted(f) with plain(f / r).
inline double spectralRatio(const std::vector<double> &plain, const std::vector<double> &shifted)
{
    double best = -1;
    double bestRatio = 0;
    for (double r = 0.5; r <= 2.0; r += 0.0005) {
        double dot = 0;
        double norm = 0;
        for (std::size_t k = 1; k < shifted.size(); ++k) {
            const double at = static_cast<double>(k) / r;
            const std::size_t i = static_cast<std::size_t>(at);
            if (i + 1 >= plain.size())
                break;
            const double a = plain[i] + (at - i) * (plain[i + 1] - plain[i]);
            dot += a * shifted[k];
            norm += a * a;
        }
        const double score = norm > 0 ? dot / std::sqrt(norm) : 0;
        if (score > best) {
            best = score;
            bestRatio = r;
        }
    }
    return bestRatio;
}

inline double semitoneRatio(int semitones)
{
    return std::pow(2.0, semitones / 12.0);
}

} // namespace vokrin::enginetest
