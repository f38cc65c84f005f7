// How soon a lyric line turns the hint colour on the screen after its click is heard, on
// the real program: no line before its click is played, none long after. The figures are
// printed; bench_highlight_latency holds them to the goal.
#include "e2e_harness.h"
#include "highlight_latency.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A line may show a little before its click is measured to be played (the recorder's
// placement and the probe's look are each good to about a millisecond), never by more.
constexpr double kEarliestMs = -5;
// The 33 ms tick and a repaint, late on a loaded machine, stay well within this.
constexpr double kLatestMs = 250;

TEST(HighlightLatencyE2E, EachLineTurnsTheHintColourSoonAfterItsClickIsHeardAndNotBefore)
{
    VOKRIN_E2E_SERVERS(x, sound);
    const vokrin::e2e::HighlightRun run = vokrin::e2e::measureHighlightLatency(x, sound, 14);
    std::printf("highlight latency, lit minus heard:\n%s",
                qPrintable(vokrin::e2e::describeHighlightRun(run)));
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString();
    for (std::size_t line = 0; line < run.latencyMs.size(); ++line) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        const double ms = run.latencyMs[line];
        ASSERT_FALSE(std::isnan(ms)) << "the line never turned the hint colour";
        EXPECT_GE(ms, kEarliestMs) << "lit before its click was heard";
        EXPECT_LE(ms, kLatestMs) << "lit long after its click was heard";
    }
    EXPECT_EQ(run.exitCode, 0) << "closing the window did not end the program cleanly";
}

} // namespace
