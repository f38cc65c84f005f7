// How soon a lyric line turns the hint colour on the screen after its click is heard, on
// the real program (on a private Xvfb and PulseAudio, through the end-to-end harness). A
// click project with one line per click is played; a probe reads the next line's row
// about once a millisecond, and the sink's monitor is recorded with CLOCK_MONOTONIC stamps.
// Per line it prints lit minus heard, then the mean, least and most over all runs and the
// verdict against the goal: mean at most 22 ms and max at most 40 ms (the 33 ms render
// tick alone gives a mean of about 17 ms and a max of 33 ms).
//
//     bench_highlight_latency [runs [lines]]      (default 3 runs of 16 lines)
//
// Exit code 0 when the goal is met, 1 when not, 2 when a run could not be made.
#include "e2e_harness.h"
#include "highlight_latency.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kGoalMeanMs = 22;
constexpr double kGoalMaxMs = 40;
// The mean of the 33 ms tick alone, with the clicks evenly over its phases.
constexpr double kTickAloneMeanMs = 16.5;

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int lines = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 18) : 16;
    std::vector<double> all;
    for (int r = 1; r <= runs; ++r) {
        vokrin::e2e::XServer x;
        if (!x.running()) {
            std::printf("cannot run: %s\n", qPrintable(x.why()));
            return 2;
        }
        vokrin::e2e::SoundServer sound;
        if (!sound.running()) {
            std::printf("cannot run: %s\n", qPrintable(sound.why()));
            return 2;
        }
        const vokrin::e2e::HighlightRun run = vokrin::e2e::measureHighlightLatency(x, sound, lines);
        std::printf("run %d of %d, lit minus heard:\n%s", r, runs,
                    qPrintable(vokrin::e2e::describeHighlightRun(run)));
        std::fflush(stdout);
        if (!run.failure.isEmpty()) {
            std::printf("cannot run: %s\n", qPrintable(run.failure));
            return 2;
        }
        for (double ms : run.latencyMs) {
            if (std::isnan(ms)) {
                std::printf("a line never lit\n");
                return 1;
            }
            all.push_back(ms);
        }
    }
    double sum = 0;
    for (double ms : all)
        sum += ms;
    const double mean = sum / static_cast<double>(all.size());
    const double least = *std::min_element(all.begin(), all.end());
    const double most = *std::max_element(all.begin(), all.end());
    const bool met = mean <= kGoalMeanMs && most <= kGoalMaxMs;
    std::printf("all %zu lines: mean %.1f ms, min %.1f ms, max %.1f ms\n", all.size(), mean, least,
                most);
    std::printf("beyond the tick alone (mean less %.1f ms): %+.1f ms\n", kTickAloneMeanMs,
                mean - kTickAloneMeanMs);
    std::printf("goal (mean <= %.0f ms, max <= %.0f ms): %s\n", kGoalMeanMs, kGoalMaxMs,
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
