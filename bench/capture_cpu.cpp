// The CPU the live road costs on a table where nothing moves: a private Xvfb
// (1920 × 1080) shows the default-layout table, and the Session screen (on the
// offscreen platform, painted as it would be in a window) captures that display
// at its default settings (24 fps, 1280 wide) with the real screen grab, the
// real engine and the log store on disk. After a warm-up that reads the table
// once, the process's CPU time (every thread) is measured over a period and
// given as a share of one core, with the number of results and previews that
// came in meanwhile. The X server's own CPU (it copies the screen into shared
// memory for every grab) is given apart.
//
//     build/bench/capture_cpu_bench [SECONDS=30]
#include "support/DefaultLayoutTable.h"
#include "support/ProcessCpuTime.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include "recognition/engine/VisionOCREngineFactory.h"
#include "recognition/text/VisionQueue.h"
#include "screen/PokerLogView.h"
#include "session/PokerLogViewModel.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// User and system time of another process, from /proc/<pid>/stat; -1 when unknown.
double otherProcessCpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void runFor(std::chrono::milliseconds period)
{
    QEventLoop loop;
    QTimer::singleShot(period, &loop, &QEventLoop::quit);
    loop.exec();
}

// The application's engines, counting the frames they read.
class CountingFactory final : public OCREngineFactory {
public:
    std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &config, const OCREngineModels &models,
                                                  const OCRThresholds &thresholds) override
    {
        return std::make_shared<Counting>(m_real.makeEngine(config, models, thresholds), m_frames);
    }
    int frames() const { return m_frames->load(); }

private:
    class Counting final : public RecognitionEngine {
    public:
        Counting(std::shared_ptr<RecognitionEngine> engine, std::shared_ptr<std::atomic<int>> frames)
            : m_engine(std::move(engine)), m_frames(std::move(frames))
        {
        }
        RecognitionResult recognize(const QImage &frame) override
        {
            ++*m_frames;
            return m_engine->recognize(frame);
        }

    private:
        std::shared_ptr<RecognitionEngine> m_engine;
        std::shared_ptr<std::atomic<int>> m_frames;
    };
    VisionOCREngineFactory m_real;
    std::shared_ptr<std::atomic<int>> m_frames = std::make_shared<std::atomic<int>>(0);
};

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    // Settings, presets and the log go to a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    XvfbServer xvfb("1920x1080x24");
    if (!xvfb.isRunning()) {
        std::fprintf(stderr, "capture_cpu_bench: %s\n", qPrintable(xvfb.error()));
        return 1;
    }
    qputenv("DISPLAY", xvfb.displayName());

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    VisionQueue::prepare();

    const QImage table = bench::DefaultLayoutTable{}.render().scaled(1920, 1080, Qt::IgnoreAspectRatio,
                                                                      Qt::SmoothTransformation);
    X11ImageWindow window(xvfb.displayName(), table, QPoint(0, 0));
    if (!window.isShown()) {
        std::fprintf(stderr, "capture_cpu_bench: %s\n", qPrintable(window.error()));
        return 1;
    }

    QDir().mkpath(home.path() + QStringLiteral("/data"));
    auto store = ObjectStore::open(home.path() + QStringLiteral("/data/quorvel.sqlite"));
    if (!store) {
        std::fprintf(stderr, "capture_cpu_bench: %s\n", qPrintable(store.error()));
        return 1;
    }
    auto factory = std::make_shared<CountingFactory>();
    PokerLogView::Dependencies dependencies;
    dependencies.coordinator.engineFactory = factory;
    PokerLogView view(store->get(), std::move(dependencies));
    view.resize(1100, 800);
    view.show();

    PokerLogViewModel &vm = view.vm();
    QElapsedTimer waited;
    waited.start();
    while (vm.displays().empty() && waited.elapsed() < 10000)
        runFor(std::chrono::milliseconds(50));
    if (vm.displays().empty()) {
        std::fprintf(stderr, "capture_cpu_bench: no display listed\n");
        return 1;
    }
    int previews = 0;
    QObject::connect(&vm, &PokerLogViewModel::lastPreviewImageChanged, [&] { ++previews; });
    vm.toggleCapture();

    // The first frames are read in full; what is measured is the still table after.
    runFor(std::chrono::seconds(5));
    if (!vm.isCapturing()) {
        std::fprintf(stderr, "capture_cpu_bench: capture did not start\n");
        return 1;
    }
    const int resultsBefore = factory->frames(), previewsBefore = previews;
    const double cpuBefore = bench::processCpuSeconds();
    const double serverBefore = otherProcessCpuSeconds(xvfb.pid());
    QElapsedTimer wall;
    wall.start();
    runFor(std::chrono::seconds(seconds));
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    const double server = otherProcessCpuSeconds(xvfb.pid()) - serverBefore;
    vm.stopCapture();

    std::printf("still table, default settings, %.1f s: capture path %.2f %% of one core (%.3f s CPU); "
                "%d recognitions, %d previews; X server %.2f %%; load %s\n",
                elapsed, 100.0 * cpu / elapsed, cpu, factory->frames() - resultsBefore, previews - previewsBefore,
                server >= 0 ? 100.0 * server / elapsed : -1.0, loadAverage().constData());
    return 0;
}
