#pragma once

#include <QRect>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vokrin::e2e {

// Watches rows of the screen, about once a millisecond, on an X connection and a thread of
// its own, for the moment each row first shows red text (the hint colour of
// kRedHintSettings). A grab of the window takes 0.1-0.2 s; reading a few hundred pixels of
// one row takes a fraction of a millisecond, so a repaint is seen within about a
// millisecond of reaching the screen.
//
// The rows light one after another, so only the next row that has not shown red yet is
// read: a row that lit before the one above it would be seen when its turn comes.
class RowColourProbe
{
public:
    // `rows` in screen coordinates, in the order they are expected to light.
    RowColourProbe(const QString &display, std::vector<QRect> rows);
    ~RowColourProbe();
    RowColourProbe(const RowColourProbe &) = delete;
    RowColourProbe &operator=(const RowColourProbe &) = delete;

    bool running() const { return m_why.isEmpty(); }
    const QString &why() const { return m_why; }
    void stop();

    // For each row, the moment (CLOCK_MONOTONIC seconds) it first showed red: midway
    // between the last look that did not show it and the first that did. Negative while
    // it has not.
    std::vector<double> redSince() const;
    // The number of looks so far and the longest time between two of them (s): the
    // uncertainty of each moment is half the gap around it.
    long looks() const;
    double longestGap() const;

private:
    void watch(void *display);

    std::vector<QRect> m_rows;
    QString m_why;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<double> m_redSince;
    long m_looks = 0;
    double m_longestGap = 0;
};

} // namespace vokrin::e2e
