#include "recording.h"

#include "e2e_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vokrin::e2e {

Recording Recording::load(const QString &rawFile)
{
    Recording recording;
    QFile file(rawFile);
    if (!file.open(QIODevice::ReadOnly))
        return recording;
    const QByteArray bytes = file.readAll();
    recording.samples.resize(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    // An empty recording has no buffer to copy into (memcpy wants real pointers).
    if (!recording.samples.empty())
        std::memcpy(recording.samples.data(), bytes.constData(), recording.samples.size() * 2);
    return recording;
}

double Recording::rms(std::size_t first, std::size_t count) const
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t frame = first; frame < first + count && frame < frames(); ++frame, ++n) {
        const double v = samples[frame * 2] / 32768.0;
        sum += v * v;
    }
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

std::size_t Recording::loudestWindow(std::size_t count) const
{
    std::size_t best = 0;
    double bestRms = -1;
    const std::size_t step = count / 2 == 0 ? 1 : count / 2;
    for (std::size_t first = 0; first + count <= frames(); first += step) {
        const double level = rms(first, count);
        if (level > bestRms) {
            bestRms = level;
            best = first;
        }
    }
    return best;
}

double Recording::toneFrequency(std::size_t first, std::size_t count) const
{
    // Rising zero crossings, placed between their two samples.
    std::vector<double> crossings;
    for (std::size_t frame = first + 1; frame < first + count && frame < frames(); ++frame) {
        const double before = samples[(frame - 1) * 2];
        const double now = samples[frame * 2];
        if (before < 0 && now >= 0)
            crossings.push_back(static_cast<double>(frame - 1) + before / (before - now));
    }
    if (crossings.size() < 3)
        return 0;
    std::vector<double> periods;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    // The sum below does not care about order, so the median is found in place.
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    const double median = periods[periods.size() / 2];
    // A moment the sound dropped out (the program or the recorder fell behind on a loaded
    // machine) is one long "period" with no tone in it: only the tone's own cycles count.
    double cycles = 0;
    double span = 0;
    for (double period : periods) {
        if (period > 0.5 * median && period < 1.5 * median) {
            cycles += 1;
            span += period;
        }
    }
    return span > 0 ? cycles * static_cast<double>(kRate) / span : 0;
}

std::int64_t Recording::firstFrameAbove(double level, std::size_t from) const
{
    const double threshold = level * 32768.0;
    for (std::size_t frame = from; frame < frames(); ++frame) {
        if (std::abs(static_cast<double>(samples[frame * 2])) > threshold)
            return static_cast<std::int64_t>(frame);
    }
    return -1;
}

std::int64_t Recording::waitForFrameAbove(const QString &rawFile, double level, int timeoutMs)
{
    std::int64_t frame = -1;
    waitUntil([&] { return (frame = load(rawFile).firstFrameAbove(level)) >= 0; }, timeoutMs, 10);
    return frame;
}

double Recording::tailRms(const QString &rawFile, std::size_t count)
{
    QFile file(rawFile);
    const qint64 bytes = static_cast<qint64>(count) * 4;
    // Whole frames only: the recorder may be halfway through writing one.
    const qint64 end = file.size() / 4 * 4;
    if (count == 0 || end < bytes || !file.open(QIODevice::ReadOnly) || !file.seek(end - bytes))
        return -1;
    Recording tail;
    tail.samples.resize(count * 2);
    if (file.read(reinterpret_cast<char *>(tail.samples.data()), bytes) != bytes)
        return -1;
    return tail.rms(0, count);
}

} // namespace vokrin::e2e
