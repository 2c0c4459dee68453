// Wayland capture at 30 fps in a private headless Wayland session (sway, PipeWire,
// the desktop portal): a second process animates a full-screen 1920 × 1080
// picture at 60 Hz, the Wayland capture source casts the output scaled to 1280
// wide at 30 fps, and a consumer on the GUI thread takes every frame. Measured
// over 10 s each, for a changing and for a still screen: the pictures the
// compositor sent and the frames delivered per second, the CPU of this process
// (the capture path: PipeWire's thread converting and scaling, the frame
// hand-over) and of the session's programs. Also the longest GUI-thread stall
// while a cast starts (portal conversation, PipeWire set-up) and stops, and the
// cost of converting one picture.
//
//     wayland_capture_bench                     # Google Benchmark figures, then the summary lines
//     wayland_capture_bench --seconds 30        # longer live runs

#include "support/GuiStallMeter.h"

#include "services/capture/wayland/PipeWireVideoStream.h"
#include "services/capture/wayland/WaylandScreenCaptureManager.h"
#include "support/WaylandImageWindow.h"
#include "support/WaylandSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spa/param/video/raw.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

const QSize kScreen(1920, 1080);
constexpr int kTargetWidth = 1280;
constexpr double kFps = 30;

// Busy content (gradient and blocks) with one block whose place changes with
// `phase`, so every picture differs from the one before.
QImage busyPicture(int phase)
{
    QImage image(kScreen, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kScreen.width(), kScreen.height());
    gradient.setColorAt(0, QColor(10, 90, 40));
    gradient.setColorAt(1, QColor(30, 30, 80));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 60; ++i)
        painter.fillRect(QRect((i * 137) % 1800, (i * 71) % 1000, 90, 60), QColor::fromHsv((i * 37) % 360, 200, 220));
    painter.fillRect(QRect(100 + (phase % 16) * 100, 500, 120, 120), Qt::white);
    return image;
}

// The second process: shows a new picture 60 times a second until it is killed.
int animate(const QByteArray &display)
{
    std::vector<QImage> pictures;
    for (int phase = 0; phase < 16; ++phase)
        pictures.push_back(busyPicture(phase));
    WaylandImageWindow window(display, pictures.front());
    if (!window.isShown()) {
        std::fprintf(stderr, "animator: %s\n", qPrintable(window.error()));
        return 1;
    }
    std::puts("shown");
    std::fflush(stdout);
    auto next = std::chrono::steady_clock::now();
    for (std::size_t frame = 0;; ++frame) {
        window.show(pictures[frame % pictures.size()]);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
}

double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// User and system time of another process, from /proc.
double otherProcessSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

// Runs the event loop for `ms` without spinning, so the CPU figures are the
// capture path's.
void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class T>
std::optional<T> await(QFuture<T> future, int timeoutMs = 30000)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    if (!future.isFinished())
        return std::nullopt;
    return future.result();
}

struct LiveFigures {
    double seconds = 0;
    double receivedPerSecond = 0;
    double deliveredPerSecond = 0;
    double takenPerSecond = 0;
    double ownCpuPercent = 0;
    std::vector<std::pair<QString, double>> sessionCpuPercent;
};

// Casts for `seconds` with a consumer taking every frame on the GUI thread.
// `redraw`, when given, draws the still screen again until the first frame came:
// the compositor may hold a new cast's first picture back until a change.
std::optional<LiveFigures> measure(WaylandScreenCaptureManager &manager, const WaylandSession &session,
                                   const std::vector<std::pair<QString, qint64>> &extra, double seconds,
                                   const std::function<void()> &redraw = {})
{
    CaptureDisplay display;
    display.name = session.outputName();
    display.frame = QRect(QPoint(0, 0), kScreen);
    const auto started = await(manager.startStream(display, false, kTargetWidth, true, kFps));
    if (!started || !started->hasValue()) {
        std::fprintf(stderr, "wayland_capture_bench: the cast did not start: %s\n",
                     started ? qPrintable(started->error()) : "no answer");
        return std::nullopt;
    }
    std::shared_ptr<FrameStream> stream = started->value();
    QObject consumer;
    std::uint64_t taken = 0;
    stream->setConsumer(&consumer, [&] {
        while (stream->take())
            ++taken;
    });
    // Settle for a second (and until the first frame), then measure.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000 || (taken == 0 && settle.elapsed() < 10000)) {
        if (taken == 0 && redraw)
            redraw();
        runEvents(100);
    }

    std::vector<std::pair<QString, qint64>> programs = session.processes();
    programs.insert(programs.end(), extra.begin(), extra.end());
    std::vector<double> before;
    for (const auto &program : programs)
        before.push_back(otherProcessSeconds(program.second));
    const double ownBefore = processSeconds();
    const auto receivedBefore = manager.receivedFrames();
    const auto offeredBefore = manager.offeredFrames();
    const auto takenBefore = taken;
    QElapsedTimer timer;
    timer.start();
    runEvents(int(seconds * 1000));
    const double wall = timer.elapsed() / 1000.0;

    LiveFigures figures;
    figures.seconds = wall;
    figures.receivedPerSecond = double(manager.receivedFrames() - receivedBefore) / wall;
    figures.deliveredPerSecond = double(manager.offeredFrames() - offeredBefore) / wall;
    figures.takenPerSecond = double(taken - takenBefore) / wall;
    figures.ownCpuPercent = 100 * (processSeconds() - ownBefore) / wall;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        figures.sessionCpuPercent.emplace_back(programs[i].first,
                                               100 * (otherProcessSeconds(programs[i].second) - before[i]) / wall);
    }
    stream->end();
    manager.stopStream();
    return figures;
}

void print(const char *title, const LiveFigures &f)
{
    std::printf("%s, %.0f s at %.0f fps, 1920x1080 -> %dx720: compositor pictures %.1f/s, frames delivered %.1f/s, "
                "taken %.1f/s; CPU of the capture path (this process) %.1f %% of one core; session:",
                title, f.seconds, kFps, kTargetWidth, f.receivedPerSecond, f.deliveredPerSecond, f.takenPerSecond,
                f.ownCpuPercent);
    for (const auto &[name, percent] : f.sessionCpuPercent)
        std::printf(" %s %.1f %%", qPrintable(name), percent);
    std::printf("\n");
}

// One picture of the output, converted and scaled as PipeWire's thread does.
void BM_ConvertPicture(benchmark::State &state)
{
    const QImage source = busyPicture(3);
    PipeWireVideoStream::Picture picture;
    picture.bits = source.constBits();
    picture.size = source.size();
    picture.stride = source.bytesPerLine();
    picture.spaFormat = SPA_VIDEO_FORMAT_BGRx;
    for (auto _ : state) {
        QImage frame = PipeWireVideoStream::convert(picture, kTargetWidth);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ConvertPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--animate") == 0)
        return animate(argv[2]);
    double seconds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1.0, std::atof(argv[i + 1]));
    }

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nload average before the session: %s\n", loadAverage().constData());
    WaylandSession session;
    if (!session.isAvailable()) {
        std::printf("wayland_capture_bench: skipped: %s\n", qPrintable(session.skipReason()));
        return 0;
    }
    if (!session.isRunning()) {
        std::fprintf(stderr, "wayland_capture_bench: %s\n", qPrintable(session.error()));
        return 1;
    }
    QTemporaryDir tokens;
    WaylandScreenCaptureManager manager(
        WaylandScreenCaptureManager::Options{session.waylandDisplay(), tokens.filePath(QStringLiteral("tokens.ini"))});

    // Start and stop of a cast, watched from the GUI thread.
    {
        CaptureDisplay display;
        display.name = session.outputName();
        display.frame = QRect(QPoint(0, 0), kScreen);
        GuiStallMeter meter;
        // What the loaded machine alone costs the 1 ms ticks, for comparison.
        meter.start();
        runEvents(300);
        const double idleStall = meter.stop();
        meter.start();
        QElapsedTimer timer;
        timer.start();
        QFuture<Expected<std::shared_ptr<FrameStream>>> starting =
            manager.startStream(display, false, kTargetWidth, true, kFps);
        const double callMs = timer.nsecsElapsed() / 1e6;
        const auto started = await(starting);
        const double startMs = timer.nsecsElapsed() / 1e6;
        const double startStall = meter.stop();
        meter.start();
        timer.restart();
        manager.stopStream();
        const double stopMs = timer.nsecsElapsed() / 1e6;
        runEvents(200);
        const double stopStall = meter.stop();
        std::printf("cast start (portal, consent, PipeWire) %s in %.0f ms, the call returned in %.2f ms: longest GUI "
                    "stall %.2f ms; stop returned in %.2f ms, longest GUI stall %.2f ms (idle event loop: %.2f ms)\n",
                    started && started->hasValue() ? "succeeded" : "FAILED", startMs, callMs, startStall, stopMs,
                    stopStall, idleStall);
    }

    QProcess animator;
    animator.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--animate"),
                                                              QString::fromUtf8(session.waylandDisplay())});
    if (!animator.waitForReadyRead(20000)) {
        std::fprintf(stderr, "wayland_capture_bench: the animating window did not appear: %s\n",
                     animator.readAllStandardError().constData());
        return 1;
    }
    const auto changing =
        measure(manager, session, {{QStringLiteral("animator (60 Hz)"), animator.processId()}}, seconds);
    animator.kill();
    animator.waitForFinished();
    // A still picture on screen: the compositor sends (almost) nothing, the
    // source repeats the last picture.
    WaylandImageWindow still(session.waylandDisplay(), busyPicture(0));
    const auto standing = measure(manager, session, {}, seconds, [&still] { still.redraw(); });
    if (!changing || !standing)
        return 1;
    print("changing screen", *changing);
    print("still screen", *standing);
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}
