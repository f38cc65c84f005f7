#include "highlight_latency.h"

#include "content/list_file.h"
#include "content/project_file.h"
#include "e2e_harness.h"
#include "fixture_writers.h"
#include "main_window_driver.h"
#include "monitor_recorder.h"
#include "row_colour_probe.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vokrin::e2e {

namespace {

constexpr int kRate = 44100;
// The lyric list's rows in the window: 27 px apart from its top, text from x = 48 on.
constexpr int kLinePitch = 27;
constexpr int kTextLeft = 48;

// The clicks are 17 ticks of the render timer (33 ms) apart plus a share of a tick that
// steps by the golden ratio, so that they fall evenly over the tick's phases and the mean
// over a run is the mean over every phase.
std::vector<std::uint64_t> clickFrames(int lines)
{
    constexpr double kTickSeconds = 0.033;
    constexpr double kGoldenShare = 0.6180339887;
    std::vector<std::uint64_t> at;
    for (int i = 0; i < lines; ++i) {
        const double share = i * kGoldenShare - std::floor(i * kGoldenShare);
        const double seconds = 1.0 + (17 * i + share) * kTickSeconds;
        at.push_back(static_cast<std::uint64_t>(std::llround(seconds * kRate)));
    }
    return at;
}

// Where a click starts in the recording: a sample louder than a quarter of full scale
// after a tenth of a second of quiet (the click is one full-scale sample, and the master
// volume scales it).
std::vector<std::uint64_t> clicksIn(const std::vector<float> &left)
{
    constexpr std::uint64_t kQuiet = kRate / 10;
    std::vector<std::uint64_t> found;
    std::uint64_t quiet = kQuiet;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) >= 0.25f) {
            if (quiet >= kQuiet)
                found.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

} // namespace

HighlightRun measureHighlightLatency(const XServer &x, SoundServer &sound, int lines)
{
    HighlightRun run;
    Program vokrin(x, &sound, kRedHintSettings);
    if (!vokrin.started()) {
        run.failure = QStringLiteral("the program did not start");
        return run;
    }

    const std::vector<std::uint64_t> clicks = clickFrames(lines);
    for (std::uint64_t frame : clicks)
        run.clickSeconds.push_back(static_cast<double>(frame) / kRate);
    const QString work = vokrin.workDir();
    const QString track = work + QStringLiteral("/clicks.wav");
    const double seconds = run.clickSeconds.back() + 1.0;
    if (!fixtures::writeWav(track.toStdString(), fixtures::clicks(kRate, 2, seconds, clicks))) {
        run.failure = QStringLiteral("cannot write the click track");
        return run;
    }
    content::SongProject project;
    project.backingTrackName = QFile::encodeName(track);
    for (std::uint64_t frame : clicks) {
        project.lines.append("WWWWWWWW");
        project.cues.append(static_cast<quint32>(frame * 4)); // 16-bit stereo
    }
    const QString projectFile = work + QStringLiteral("/clicks.lyp");
    content::writeProjectFile(projectFile, project);
    content::writeListFile(work + QStringLiteral("/clicks.lyl"), {projectFile});

    const QString window = waitForMainWindow(x);
    if (window.isEmpty()) {
        run.failure = QStringLiteral("no main window");
        return run;
    }
    run.failure = openListFile(x, window, work + QStringLiteral("/clicks.lyl"));
    if (!run.failure.isEmpty())
        return run;

    testing::MonitorRecorder recorder(sound.address().toStdString(), "vokrin_null.monitor");
    if (!recorder.running()) {
        run.failure = QStringLiteral("cannot record the sink's monitor");
        return run;
    }
    const QRect area = x.geometry(window);
    std::vector<QRect> rows;
    for (int line = 0; line < lines; ++line)
        rows.emplace_back(area.x() + kTextLeft + 2, area.y() + line * kLinePitch + 3, 150,
                          kLinePitch - 6);
    RowColourProbe probe(x.display(), rows);
    if (!probe.running()) {
        run.failure = probe.why();
        return run;
    }

    if (!x.sendKeys(window, {QStringLiteral("Return")})) {
        run.failure = QStringLiteral("cannot press Enter");
        return run;
    }
    // Every click heard and every row lit, or the song long over.
    const auto allSeen = [&] {
        const std::vector<double> lit = probe.redSince();
        return clicksIn(recorder.left()).size() >= clicks.size() &&
               std::all_of(lit.begin(), lit.end(), [](double t) { return t >= 0; });
    };
    waitUntil(allSeen, static_cast<int>(seconds * 1000) + 30000, 100);
    probe.stop();
    run.looks = probe.looks();
    run.longestLookGapMs = probe.longestGap() * 1000;

    const std::vector<std::uint64_t> heard = clicksIn(recorder.left());
    if (heard.size() != clicks.size())
        run.failure = QStringLiteral("heard %1 clicks of %2").arg(heard.size()).arg(clicks.size());
    const std::vector<double> lit = probe.redSince();
    for (std::size_t k = 0; k < clicks.size(); ++k) {
        if (k >= heard.size() || lit[k] < 0)
            run.latencyMs.push_back(std::numeric_limits<double>::quiet_NaN());
        else
            run.latencyMs.push_back((lit[k] - recorder.playedAt(heard[k])) * 1000);
    }

    if (x.closeWindow(window))
        run.exitCode = vokrin.waitForExit(60000);
    return run;
}

QString describeHighlightRun(const HighlightRun &run)
{
    QString text;
    double sum = 0;
    double least = std::numeric_limits<double>::infinity();
    double most = -least;
    int measured = 0;
    for (std::size_t k = 0; k < run.latencyMs.size(); ++k) {
        const double ms = run.latencyMs[k];
        text += QStringLiteral("  line %1 (click at %2 s): %3\n")
                    .arg(k, 2)
                    .arg(run.clickSeconds[k], 0, 'f', 3)
                    .arg(std::isnan(ms) ? QStringLiteral("not lit or not heard")
                                        : QString::number(ms, 'f', 1) + QStringLiteral(" ms"));
        if (std::isnan(ms))
            continue;
        sum += ms;
        least = std::min(least, ms);
        most = std::max(most, ms);
        ++measured;
    }
    if (measured > 0)
        text += QStringLiteral("  mean %1 ms, min %2 ms, max %3 ms over %4 lines\n")
                    .arg(sum / measured, 0, 'f', 1)
                    .arg(least, 0, 'f', 1)
                    .arg(most, 0, 'f', 1)
                    .arg(measured);
    text += QStringLiteral("  probe: %1 looks, longest gap %2 ms\n")
                .arg(run.looks)
                .arg(run.longestLookGapMs, 0, 'f', 1);
    return text;
}

} // namespace vokrin::e2e
