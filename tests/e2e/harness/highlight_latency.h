#pragma once

#include <QString>
#include <vector>

namespace vokrin::e2e {

class SoundServer;
class XServer;

// One run of the highlight measure: a click project on the real program, one line per
// click, with the red hint colour. For each line, the moment its row turned red on the
// screen (RowColourProbe) minus the moment its click was played by the sink (recorded from
// the monitor with CLOCK_MONOTONIC stamps).
struct HighlightRun
{
    // Empty when the run was made; else what stopped it.
    QString failure;
    // Seconds of the track at which each click (and so each cue) is.
    std::vector<double> clickSeconds;
    // Per line, lit minus heard in ms; NaN for a line that never lit or a click not heard.
    std::vector<double> latencyMs;
    // The probe's looks and the longest gap between two of them (the uncertainty of a
    // moment is half of it).
    long looks = 0;
    double longestLookGapMs = 0;
    // The program's exit code once its window was closed (-1 when it did not end).
    int exitCode = -1;
};

// Starts the program on `x` and `sound`, opens a list with the click project, plays it with
// Enter and measures every line, then closes the window. `lines` clicks come from 1 s on,
// about 0.56 s apart, at places spread evenly over the phases of the 33 ms render tick.
HighlightRun measureHighlightLatency(const XServer &x, SoundServer &sound, int lines);

// "line 3: 17.2 ms" lines and the mean, least and most.
QString describeHighlightRun(const HighlightRun &run);

} // namespace vokrin::e2e
