#include "row_colour_probe.h"

#include "monitor_recorder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

namespace vokrin::e2e {

namespace {

// Anti-aliased glyph edges blend into the background; a lit row has many pixels of clear
// red, an unlit one (white text on black) none.
constexpr int kRedPixelsOfALitRow = 8;

bool showsRed(Display *display, Window root, const QRect &row)
{
    XImage *image = XGetImage(display, root, row.x(), row.y(), static_cast<unsigned>(row.width()),
                              static_cast<unsigned>(row.height()), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    int red = 0;
    for (int y = 0; y < row.height() && red < kRedPixelsOfALitRow; ++y) {
        for (int x = 0; x < row.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long r = (pixel >> 16) & 0xFF;
            const unsigned long g = (pixel >> 8) & 0xFF;
            const unsigned long b = pixel & 0xFF;
            if (r >= 128 && g < 64 && b < 64)
                ++red;
        }
    }
    XDestroyImage(image);
    return red >= kRedPixelsOfALitRow;
}

} // namespace

RowColourProbe::RowColourProbe(const QString &display, std::vector<QRect> rows)
    : m_rows(std::move(rows)), m_redSince(m_rows.size(), -1.0)
{
    Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (connection == nullptr) {
        m_why = QStringLiteral("cannot open display ") + display;
        return;
    }
    m_thread = std::thread([this, connection] { watch(connection); });
}

RowColourProbe::~RowColourProbe()
{
    stop();
}

void RowColourProbe::stop()
{
    m_quit.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void RowColourProbe::watch(void *connection)
{
    auto *display = static_cast<Display *>(connection);
    const Window root = DefaultRootWindow(display);
    std::size_t next = 0;
    double lastLook = -1;
    while (!m_quit.load() && next < m_rows.size()) {
        const double before = vokrin::testing::monotonicSeconds();
        const bool red = showsRed(display, root, m_rows[next]);
        const double after = vokrin::testing::monotonicSeconds();
        {
            std::lock_guard lock(m_lock);
            ++m_looks;
            if (lastLook >= 0 && after - lastLook > m_longestGap)
                m_longestGap = after - lastLook;
            // The row changed after the previous look's request was answered and before
            // this one's was: the previous answer came at `lastLook`, this one at `after`.
            if (red)
                m_redSince[next++] = lastLook < 0 ? before : (lastLook + after) / 2;
        }
        lastLook = after;
        const timespec pause{0, 1000000};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    }
    XCloseDisplay(display);
}

std::vector<double> RowColourProbe::redSince() const
{
    std::lock_guard lock(m_lock);
    return m_redSince;
}

long RowColourProbe::looks() const
{
    std::lock_guard lock(m_lock);
    return m_looks;
}

double RowColourProbe::longestGap() const
{
    std::lock_guard lock(m_lock);
    return m_longestGap;
}

} // namespace vokrin::e2e
