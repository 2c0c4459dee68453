// Grab and scale of a 1920 × 1080 screen to 1280 wide on a private Xvfb: the
// shared-memory path that the capture thread uses, against QScreen::grabWindow
// (which fetches the pixels through the X socket), in the same run.
//
//     capture_bench                      # Google Benchmark figures, then a summary line
//     capture_bench --benchmark_filter=Shm

#include "services/capture/X11Connection.h"
#include "services/capture/X11ShmGrabber.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;

namespace {

// Both sides are the 1920 × 1080 screen divided by 1.5, so scaling with Qt::IgnoreAspectRatio does
// not distort the picture.
const QSize kOutput(1280, 720);
// Empty until main has started the X server; ShmPath::open() reads it, so it must be set before
// the benchmarks run.
QByteArray g_display;

// Busy content (gradients, text, blocks), so nothing can shortcut a flat screen.
QImage tablePicture()
{
    // Drawn at exactly the screen's size, so that the window showing it at (0, 0) covers
    // everything both paths grab. Drawing text needs the QGuiApplication to exist already.
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(10, 90, 40));
    gradient.setColorAt(1, QColor(30, 30, 80));
    painter.fillRect(image.rect(), gradient);
    // The remainders scatter the blocks yet keep them inside the picture: block 14 lands at x =
    // 1918 % 1800 = 118, y = 994, and the furthest possible edges are 1889 and 1059.
    for (int i = 0; i < 60; ++i)
        painter.fillRect(QRect((i * 137) % 1800, (i * 71) % 1000, 90, 60), QColor::fromHsv((i * 37) % 360, 200, 220));
    painter.setPen(Qt::white);
    for (int y = 40; y < 1080; y += 40)
        painter.drawText(20, y, QStringLiteral("Seat %1  1,250.50  Fold Call Raise").arg(y / 40));
    return image;
}

// The grabber is created from the connection, so it is declared after it: members are destroyed in
// reverse order and the grabber goes first.
struct ShmPath {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11ShmGrabber> grabber;

    bool open()
    {
        auto c = X11Connection::open(g_display);
        if (!c)
            return false;
        connection = std::move(*c);
        auto g = X11ShmGrabber::create(*connection, connection->screen()->root, QRect(0, 0, 1920, 1080));
        if (!g)
            return false;
        grabber = std::move(*g);
        return true;
    }
    // Call only after open() has returned true; until then the grabber is null.
    QImage grab() { return grabber->grab(kOutput).value(); }
};

QImage grabWithQScreen()
{
    const QImage full = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return full.scaled(kOutput, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Sorts the caller's samples in place. For an even count it takes the upper of the two middle
// values (index 2 of 4), and with no samples it sets no counter.
void reportMedian(benchmark::State &state, std::vector<double> &ms)
{
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        state.counters["median_ms"] = ms[ms.size() / 2];
}

void BM_ShmGrabAndScale(benchmark::State &state)
{
    ShmPath shm;
    if (!shm.open()) {
        state.SkipWithError("MIT-SHM grab is not available");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        // Each iteration is also timed on its own, because the library's figure is an average and
        // a few slow grabs would shift it more than the median.
        QElapsedTimer t;
        t.start();
        QImage frame = shm.grab();
        benchmark::DoNotOptimize(frame.constBits());
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    reportMedian(state, ms);
}
// Wall time decides here, since the process's own CPU time would leave out waiting for the X
// server.
BENCHMARK(BM_ShmGrabAndScale)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_QScreenGrabAndScale(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QImage frame = grabWithQScreen();
        benchmark::DoNotOptimize(frame.constBits());
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    reportMedian(state, ms);
}
BENCHMARK(BM_QScreenGrabAndScale)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Needs at least one run, as it reads the middle element without checking for an empty list.
double medianOf(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Declared first so that the server outlives the application and the window, which are its
    // clients.
    XvfbServer xvfb;
    if (!xvfb.isRunning()) {
        std::fprintf(stderr, "capture_bench: %s\n", qPrintable(xvfb.error()));
        return 1;
    }
    g_display = xvfb.displayName();
    // Both variables must be set before QGuiApplication is constructed, which picks its platform
    // and display then.
    qputenv("DISPLAY", g_display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    X11ImageWindow window(g_display, tablePicture(), QPoint(0, 0));
    if (!window.isShown()) {
        std::fprintf(stderr, "capture_bench: %s\n", qPrintable(window.error()));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The summary measures both paths again on a fresh connection, so it is complete even when a
    // filter ran only one benchmark.
    ShmPath shm;
    if (!shm.open())
        return 1;
    const double shmMs = medianOf(200, [&] { shm.grab(); });
    const double screenMs = medianOf(50, [] { grabWithQScreen(); });
    std::printf("\nmedian grab+scale 1920x1080 -> 1280x720: MIT-SHM %.2f ms, QScreen::grabWindow %.2f ms, "
                "SHM %.1fx faster\n",
                shmMs, screenMs, screenMs / shmMs);
    return 0;
}
