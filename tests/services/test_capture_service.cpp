// The capture service's frame loop, driven by a fake capture source and fake
// recognition engines.

#include "services/capture/CaptureError.h"
#include "services/capture/CaptureService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Runs the event loop while it waits, so work that must complete on this thread can do so. An
// empty optional means only that the time ran out; an error the future carries comes back inside
// the value.
template <class T>
std::optional<T> await(QFuture<T> future, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!future.isFinished())
        return std::nullopt;
    return future.result();
}

// Frames carry their number in the first pixel's red and green bytes.
QImage numberedFrame(int number, const QSize &size = QSize(64, 36))
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels. Filling it also writes to all of its memory, so the frame
    // really counts in the resident size that the backlog test measures.
    image.fill(Qt::black);
    // Number 300 is stored as red 44 and green 1, and frameNumber() gives back 44 + 1 * 256 = 300.
    // Numbers above 65535 would wrap round.
    image.setPixel(0, 0, qRgb(number & 0xff, (number >> 8) & 0xff, 0));
    return image;
}

// Runs the event loop until `done` holds, checking every millisecond, so the
// caller sees the moment closely (QTRY_* checks every 50 ms).
template <class Predicate>
bool waitUntil(Predicate done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The inverse of numberedFrame(); the image must have at least one pixel.
int frameNumber(const QImage &image)
{
    const QRgb p = image.pixel(0, 0);
    return qRed(p) | (qGreen(p) << 8);
}

// The second field of statm is the number of resident pages, so 5000 pages of 4096 bytes give
// 20,480,000. Returns -1 if the file cannot be opened or has too few fields.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// A capture source whose stream the test feeds by hand, or from a producer
// thread at a fixed rate. Its starts may be held back to test overlapping calls.
class FakeCaptureSource : public ScreenCaptureSource {
public:
    // The producer thread uses this object's members, and destroying a std::thread that is still
    // joinable ends the process, so it is joined first.
    ~FakeCaptureSource() override { stopProducer(); }

    // Answers in one of three ways: at once with `failure`, later through releaseStart() when
    // `holdStarts` is set, or at once with a stream that is already current. The arguments are
    // noted in each case, even for a start that fails.
    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &, bool, int targetWidth, bool,
                                                                double fps) override
    {
        ++startCalls;
        lastTargetWidth = targetWidth;
        lastFps = fps;
        if (failure)
            return QtFuture::makeReadyFuture(Expected<std::shared_ptr<FrameStream>>(failure->toError()));
        auto stream = std::make_shared<FrameStream>();
        streams.push_back(stream);
        // A held stream is listed in `streams` but is not current and has no producer yet. It
        // shares its index with its promise as long as all starts are held.
        if (holdStarts) {
            auto promise = std::make_shared<QPromise<Expected<std::shared_ptr<FrameStream>>>>();
            promise->start();
            heldStarts.push_back({promise, stream});
            return promise->future();
        }
        begin(stream);
        return QtFuture::makeReadyFuture(Expected<std::shared_ptr<FrameStream>>(stream));
    }

    void stopStream() override
    {
        ++stopCalls;
        // The producer is joined before the stream is finished, so none of its frames can come
        // after the end. A second call finds no current stream and only counts itself.
        stopProducer();
        if (m_current) {
            m_current->finish();
            m_current.reset();
        }
        running = false;
    }

    bool isRunning() const override { return running; }

    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override
    {
        return QtFuture::makeReadyFuture(Expected<std::vector<CaptureDisplay>>(std::vector<CaptureDisplay>{}));
    }

    // Completes the held start number `index`; a start that a later one overtook
    // hands out its stream without making it the current one.
    void releaseStart(size_t index, bool overtaken = false)
    {
        auto [promise, stream] = heldStarts.at(index);
        // The stream becomes current before the promise is completed, so whoever continues on the
        // result already finds isRunning() true and the producer at work.
        if (!overtaken)
            begin(stream);
        promise->addResult(Expected<std::shared_ptr<FrameStream>>(stream));
        promise->finish();
    }

    std::shared_ptr<FrameStream> current() const { return m_current; }

    // Frames produced per second on a thread of their own once a stream starts; 0 = by hand.
    double producerFps = 0;
    QSize producerFrameSize = QSize(64, 36);
    std::optional<CaptureError> failure;
    bool holdStarts = false;
    bool running = false;
    int startCalls = 0;
    int stopCalls = 0;
    int lastTargetWidth = 0;
    double lastFps = 0;
    std::vector<std::shared_ptr<FrameStream>> streams;
    std::vector<std::pair<std::shared_ptr<QPromise<Expected<std::shared_ptr<FrameStream>>>>,
                          std::shared_ptr<FrameStream>>>
        heldStarts;
    // Counts only the producer thread's accepted frames, not those offered by hand. It is atomic
    // because that thread writes it while recognitions and the test read it.
    std::atomic<int> produced{0};

private:
    // Makes `stream` the only current one: the old producer is joined and the old stream finished
    // before the new one takes over.
    void begin(const std::shared_ptr<FrameStream> &stream)
    {
        stopProducer();
        if (m_current)
            m_current->finish();
        m_current = stream;
        running = true;
        if (producerFps > 0) {
            // stopProducer() left the flag set, so it has to be cleared before the new thread
            // first looks at it.
            m_stopProducer = false;
            // The thread holds its own reference to the stream. It reads the rate and the frame
            // size without a lock, so both must be set before the stream starts.
            m_producer = std::thread([this, stream] {
                const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::duration<double>(1.0 / producerFps));
                // Frames are timed from a running schedule, not from the end of the last one. At
                // 60 fps the step is 16,666,666 ns, and a late frame is followed by a shorter
                // sleep, so the average rate holds.
                auto next = std::chrono::steady_clock::now();
                while (!m_stopProducer) {
                    // A new picture each time, as a grab makes: a queue of them
                    // would show in the process's memory.
                    QImage frame = numberedFrame(produced + 1, producerFrameSize);
                    if (!stream->offer(std::move(frame)))
                        break;
                    // Counted only after the offer, so a count of 25 means that frame 25 has
                    // already reached the stream. The backlog test compares frame numbers with
                    // this count and relies on that order.
                    ++produced;
                    next += interval;
                    std::this_thread::sleep_until(next);
                }
            });
        }
    }

    void stopProducer()
    {
        // The flag must be set before the join or the thread would never leave its loop. The join
        // may last as long as the sleep the thread is in, about one frame interval.
        m_stopProducer = true;
        if (m_producer.joinable())
            m_producer.join();
    }

    std::shared_ptr<FrameStream> m_current;
    std::thread m_producer;
    std::atomic<bool> m_stopProducer{false};
};

// An engine that names itself and the frame it read, after an optional delay.
class FakeEngine : public RecognitionEngine {
public:
    FakeEngine(QString name, std::chrono::milliseconds delay) : m_name(std::move(name)), m_delay(delay) {}

    // Blocks the calling thread for the whole delay, as a slow recognition would.
    RecognitionResult recognize(const QImage &frame) override
    {
        // Raised before the delay, so a test that sees the count change knows that a recognition
        // is under way and can act in the middle of it.
        ++started;
        size_t read = 0;
        if (produced) {
            const std::lock_guard lock(m_readsMutex);
            // The index is kept rather than a reference, since the vector may move its entries
            // when it grows. The lock covers only this note and not the delay, so reads() can be
            // called while a recognition runs.
            read = m_reads.size();
            m_reads.push_back({frameNumber(frame), -1});
        }
        if (m_delay.count() > 0)
            std::this_thread::sleep_for(m_delay);
        // Thrown after the delay and after the read was noted, so such a read keeps its -1.
        if (throwing)
            throw std::bad_alloc();
        RecognitionResult result;
        result.message = m_name;
        result.detectedNotes << QString::number(frameNumber(frame));
        if (produced) {
            // Noted before the result is returned, so the count is taken before the caller can go
            // on to another frame.
            const std::lock_guard lock(m_readsMutex);
            m_reads[read].producedWhenDone = produced->load();
        }
        return result;
    }

    // The frame each recognition read, and how many frames the source had
    // produced when it finished (-1 while it runs), with `produced` set.
    struct Read {
        int frame;
        int producedWhenDone;
    };
    std::vector<Read> reads() const
    {
        const std::lock_guard lock(m_readsMutex);
        return m_reads;
    }

    std::atomic<int> started{0};
    std::atomic<bool> throwing{false};
    // Points to the capture source's counter, which must outlive the recognitions. The factory
    // sets it before it hands the engine out; null switches the log of reads off.
    const std::atomic<int> *produced = nullptr;

private:
    QString m_name;
    std::chrono::milliseconds m_delay;
    mutable std::mutex m_readsMutex;
    std::vector<Read> m_reads;
};

// Builds fake engines and keeps a reference to each, so a test can still inspect one after the
// service has moved on to another. Delay and counter are copied into an engine when it is made;
// changing them here later affects only the engines that follow.
class FakeEngineFactory : public OCREngineFactory {
public:
    std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &, const OCREngineModels &,
                                                  const OCRThresholds &thresholds) override
    {
        // Returns before anything is noted, so `engines` and `lastThresholds` still describe the
        // last engine that was really made.
        if (makeNone)
            return nullptr;
        // The number comes from the engines made so far, so the first is "engine 1" and the one
        // after a config update "engine 2". Tests use the name to tell which engine gave a result.
        auto engine = std::make_shared<FakeEngine>(QStringLiteral("engine %1").arg(engines.size() + 1), delay);
        engine->produced = produced;
        engines.push_back(engine);
        lastThresholds = thresholds;
        return engine;
    }

    std::chrono::milliseconds delay{0};
    const std::atomic<int> *produced = nullptr;
    bool makeNone = false;
    std::vector<std::shared_ptr<FakeEngine>> engines;
    OCRThresholds lastThresholds;
};

// Wires a service to the fakes and spies on its signals. Members are destroyed in reverse order,
// so the spies go before the service they watch, and the service before this fixture's references
// to the source and the factory.
struct Fixture {
    explicit Fixture(std::chrono::milliseconds engineDelay = 0ms, double producerFps = 0)
    {
        source = std::make_shared<FakeCaptureSource>();
        source->producerFps = producerFps;
        factory = std::make_shared<FakeEngineFactory>();
        factory->delay = engineDelay;
        // Delay and counter are set before the service exists, because the factory reads them at
        // the moment it is asked for an engine.
        factory->produced = &source->produced;
        service = std::make_unique<CaptureService>(source, factory, OCRROIConfig(), OCREngineModels(),
                                                   OCRThresholds::startingValues());
        // The spies are attached before any start, so they record each start and stop that a test
        // makes from the beginning.
        previews = std::make_unique<QSignalSpy>(service.get(), &CaptureServiceProtocol::previewPublisher);
        results = std::make_unique<QSignalSpy>(service.get(), &CaptureServiceProtocol::recognitionPublisher);
        running = std::make_unique<QSignalSpy>(service.get(), &CaptureServiceProtocol::isRunningPublisher);
        failures = std::make_unique<QSignalSpy>(service.get(), &CaptureServiceProtocol::streamFailed);
    }

    // The outer optional is empty if the start did not answer in time; the inner value tells
    // whether it succeeded.
    std::optional<Expected<void>> start() { return await(service->start(CaptureDisplay(), false, 1280, 60)); }

    std::vector<int> previewNumbers() const
    {
        std::vector<int> numbers;
        for (const QList<QVariant> &args : *previews)
            numbers.push_back(frameNumber(args.at(0).value<QImage>()));
        return numbers;
    }
    RecognitionResult result(int i) const { return results->at(i).at(0).value<RecognitionResult>(); }
    QList<bool> runningValues() const
    {
        QList<bool> values;
        for (const QList<QVariant> &args : *running)
            values << args.at(0).toBool();
        return values;
    }

    std::shared_ptr<FakeCaptureSource> source;
    std::shared_ptr<FakeEngineFactory> factory;
    std::unique_ptr<CaptureService> service;
    std::unique_ptr<QSignalSpy> previews;
    std::unique_ptr<QSignalSpy> results;
    std::unique_ptr<QSignalSpy> running;
    std::unique_ptr<QSignalSpy> failures;
};

} // namespace

// Needed for value<RecognitionResult>() on the recorded signal arguments, and placed outside the
// namespaces because the macro specialises a template of Qt's.
Q_DECLARE_METATYPE(quorvel::RecognitionResult)

class TestCaptureService : public QObject {
    Q_OBJECT

private slots:
    // Done before any fixture builds its spies, since QSignalSpy must know the argument types of a
    // signal to store them.
    void initTestCase() { qRegisterMetaType<RecognitionResult>(); }

    void firstFrameIsPreviewedThenRecognised();
    void instantEngineGivesTenResultsAndFivePreviewsASecond();
    void slowEngineLeavesNoBacklog();
    void nothingIsDueBetweenIntervals();
    void nullFrameChangesNothing();
    void withoutEngineNothingIsSentButTimeAdvances();
    void configUpdateDuringRecognitionAppliesToTheNext();
    void startFailureReachesTheCaller();
    void stopTwiceIsHarmless();
    void stopDuringRecognitionDropsItsResult();
    void stopWhileStartingWins();
    void laterStartWinsOverAnEarlierOne();
    void restartDropsTheOldLoop();
    void streamFailureStopsAndReports();
    void streamEndStopsTheLoop();
    void throwingEngineGivesNoResultAndTheLoopGoesOn();
};

void TestCaptureService::firstFrameIsPreviewedThenRecognised()
{
    Fixture f;
    auto started = f.start();
    QVERIFY(started && started->hasValue());
    QVERIFY(f.service->isRunning());
    QCOMPARE(f.runningValues(), QList<bool>{true});
    QCOMPARE(f.source->lastTargetWidth, 1280);
    QCOMPARE(f.source->lastFps, 60.0);

    // Two separate spies cannot tell which signal came first, so both write into one list.
    QList<QString> order;
    connect(f.service.get(), &CaptureServiceProtocol::previewPublisher, this, [&] { order << "preview"; });
    connect(f.service.get(), &CaptureServiceProtocol::recognitionPublisher, this, [&] { order << "result"; });
    f.source->current()->offer(numberedFrame(7));
    QTRY_COMPARE(f.results->size(), 1);
    QCOMPARE(f.previewNumbers(), std::vector<int>{7});
    QCOMPARE(f.result(0).detectedNotes, QStringList{"7"});
    QCOMPARE(f.result(0).message, QStringLiteral("engine 1"));
    QCOMPARE(order, (QList<QString>{"preview", "result"}));
}

void TestCaptureService::instantEngineGivesTenResultsAndFivePreviewsASecond()
{
    Fixture f(0ms, 60);
    QVERIFY(f.start()->hasValue());
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(2000);
    // The wait may overrun on a busy machine, so the rates are worked out from the time that
    // really passed.
    const double seconds = timer.elapsed() / 1000.0;
    const double resultRate = f.results->size() / seconds;
    const double previewRate = f.previews->size() / seconds;
    f.service->stop();
    const QByteArray rates = QByteArray::number(resultRate) + " results/s, " + QByteArray::number(previewRate) +
                             " previews/s";
    qInfo("%s", rates.constData());
    // The intervals are floors, so the rates can only fall short of 10 and 5 (one
    // frame at 60 fps late each time gives about 8.6 and 4.6).
    QVERIFY2(resultRate <= 10.6 && resultRate >= 7.0, rates.constData());
    // The margin above 5 leaves room for the preview at the very start: 11 of them in 2 s make 5.5
    // a second. In the same way 21 results make 10.5, just under the 10.6 allowed.
    QVERIFY2(previewRate <= 5.6 && previewRate >= 3.5, rates.constData());
}

void TestCaptureService::slowEngineLeavesNoBacklog()
{
    Fixture f(400ms, 60);
    f.source->producerFrameSize = QSize(1280, 720); // 3.7 MB a frame
    QVERIFY(f.start()->hasValue());
    // Lets the first frames and the first recognition allocate their memory, so that the baseline
    // already contains it.
    QTest::qWait(300);
    const qint64 before = residentBytes();
    QTest::qWait(2500);
    const qint64 after = residentBytes();
    // Fetched before stop(), after which the source has no current stream any more.
    std::shared_ptr<FrameStream> stream = f.source->current();
    const FrameStream::Stats stats = stream->stats();
    f.service->stop();
    // If 25 frames had been produced when the first recognition ended, the second must have read
    // frame 25 or a later one; a queue would have given it frame 2. The last read is never used as
    // the earlier one of a pair, so it may still be unfinished.
    const std::vector<FakeEngine::Read> reads = f.factory->engines.at(0)->reads();

    // Frames came far faster than they were read (about 150 against a handful),
    // so a queue would show: queued, they would weigh over 500 MB.
    QVERIFY(reads.size() >= 3);
    // In 2.8 s about 168 frames come at 60 fps, while a 400 ms engine can begin at most 7 or so. A
    // factor of 4 still holds when the machine is slow.
    QVERIFY2(stats.offered >= 4 * reads.size(),
             qPrintable(QStringLiteral("%1 offered, %2 read").arg(stats.offered).arg(reads.size())));
    // AddressSanitizer keeps freed blocks back (quarantine_size_mb in
    // tools/asan-options): freed frames stay resident up to that much more.
    qint64 allowance = 64 * 1024 * 1024;
#if defined(__SANITIZE_ADDRESS__)
    allowance += 64 * 1024 * 1024;
#endif
    QVERIFY2(after - before < allowance,
             qPrintable(QStringLiteral("resident memory grew by %1 MB").arg((after - before) >> 20)));

    // Each recognition reads the newest frame there was when the one before it
    // ended, never the next one in a queue, however fast the frames came.
    for (size_t i = 1; i < reads.size(); ++i)
        QVERIFY2(reads[i - 1].producedWhenDone >= 0 && reads[i].frame >= reads[i - 1].producedWhenDone,
                 qPrintable(QStringLiteral("recognition %1 read frame %2, but frame %3 had come before it started")
                                .arg(i)
                                .arg(reads[i].frame)
                                .arg(reads[i - 1].producedWhenDone)));

    // No preview while a recognition runs, so at most one per recognition (and
    // the first).
    QVERIFY2(f.previews->size() <= f.results->size() + 2,
             qPrintable(QStringLiteral("%1 previews, %2 results").arg(f.previews->size()).arg(f.results->size())));
}

void TestCaptureService::nothingIsDueBetweenIntervals()
{
    Fixture f;
    QVERIFY(f.start()->hasValue());
    f.source->current()->offer(numberedFrame(1));
    // A check every millisecond, because the coarser QTRY macros could use up much of the window
    // of 100 to 200 ms that the next steps have to hit.
    QVERIFY(waitUntil([&] { return f.results->size() == 1; }));
    QElapsedTimer sinceFirst;
    // Started once the result was seen, so slightly after the recognition ended: 130 ms here are
    // at least 130 ms for the service.
    sinceFirst.start();
    // Straight after: neither interval has passed, so the frame is dropped unseen.
    f.source->current()->offer(numberedFrame(2));
    QTest::qWait(20);
    QCOMPARE(f.results->size(), 1);
    QCOMPARE(f.previews->size(), 1);
    // 0.13 s after the recognition ended: a recognition is due, a preview is not.
    while (sinceFirst.elapsed() < 130)
        QTest::qWait(1);
    f.source->current()->offer(numberedFrame(3));
    QVERIFY(waitUntil([&] { return f.results->size() == 2; }));
    // Near 200 ms a preview would be due as well and the check below would fail for no fault of
    // the service, so a late run is skipped.
    if (sinceFirst.elapsed() > 190)
        QSKIP("the machine is too busy to hit the window between the two intervals");
    QCOMPARE(f.result(1).detectedNotes, QStringList{"3"});
    QCOMPARE(f.previews->size(), 1);
    // After 0.2 s both again.
    QTest::qWait(220);
    f.source->current()->offer(numberedFrame(4));
    QTRY_COMPARE(f.results->size(), 3);
    // Frames 2 and 3 are missing for good: a frame that is not due for a preview is not kept for
    // later.
    QCOMPARE(f.previewNumbers(), (std::vector<int>{1, 4}));
}

void TestCaptureService::nullFrameChangesNothing()
{
    Fixture f;
    QVERIFY(f.start()->hasValue());
    f.source->current()->offer(QImage());
    // Gives the loop time to take the null frame, so that the two zero counts mean something.
    QTest::qWait(50);
    QCOMPARE(f.previews->size(), 0);
    QCOMPARE(f.results->size(), 0);
    // The times did not move: the next good frame is due for both at once.
    f.source->current()->offer(numberedFrame(5));
    QTRY_COMPARE(f.results->size(), 1);
    QCOMPARE(f.previewNumbers(), std::vector<int>{5});
}

void TestCaptureService::withoutEngineNothingIsSentButTimeAdvances()
{
    Fixture f;
    f.factory->makeNone = true;
    // The factory is asked again only through this call; setting `makeNone` alone would leave the
    // engine from the fixture in place.
    f.service->updateConfig(OCRROIConfig(), OCREngineModels(), OCRThresholds::startingValues());
    QVERIFY(f.start()->hasValue());
    f.source->current()->offer(numberedFrame(1));
    QTRY_COMPARE(f.previews->size(), 1);
    // With a new engine, a frame straight after is not yet due for recognition.
    f.factory->makeNone = false;
    f.service->updateConfig(OCRROIConfig(), OCREngineModels(), OCRThresholds::startingValues());
    f.source->current()->offer(numberedFrame(2));
    QTest::qWait(40);
    // Frame 1 used up the recognition interval although there was no engine to read it, so frame 2
    // comes too early.
    QCOMPARE(f.results->size(), 0);
    // With the 40 ms above, over 100 ms have now passed since frame 1, so frame 3 is due. Its
    // number in the result shows that frame 2 was not saved up.
    QTest::qWait(100);
    f.source->current()->offer(numberedFrame(3));
    QTRY_COMPARE(f.results->size(), 1);
    QCOMPARE(f.result(0).detectedNotes, QStringList{"3"});
}

void TestCaptureService::configUpdateDuringRecognitionAppliesToTheNext()
{
    Fixture f(300ms);
    QVERIFY(f.start()->hasValue());
    f.source->current()->offer(numberedFrame(1));
    // Waits for the start of the recognition and not for its result, so the update below falls
    // into the 300 ms in which engine 1 is still working.
    QTRY_COMPARE(f.factory->engines.at(0)->started.load(), 1);

    OCRThresholds changed = OCRThresholds::startingValues();
    changed.clsMinConf = 0.9f;
    OCRROIConfig roi = OCRROIConfig::makeDefault();
    roi.boardArea = Rect{0.1, 0.2, 0.3, 0.05};
    f.service->updateConfig(roi, OCREngineModels(), changed);
    QCOMPARE(f.service->currentThresholds(), changed);
    QCOMPARE(f.service->currentROI(), roi);
    // The event loop has not run since updateConfig(), so the factory must have been asked within
    // that call and not when the next frame came.
    QCOMPARE(f.factory->lastThresholds, changed);

    QTRY_COMPARE_WITH_TIMEOUT(f.results->size(), 1, 3000);
    // The recognition that was under way finishes on the engine it began with, and its result is
    // still delivered.
    QCOMPARE(f.result(0).message, QStringLiteral("engine 1"));
    // Longer than the recognition interval, so that frame 2 is due when it is offered.
    QTest::qWait(120);
    f.source->current()->offer(numberedFrame(2));
    QTRY_COMPARE_WITH_TIMEOUT(f.results->size(), 2, 3000);
    QCOMPARE(f.result(1).message, QStringLiteral("engine 2"));
}

void TestCaptureService::startFailureReachesTheCaller()
{
    Fixture f;
    f.source->failure = CaptureError::notAuthorized();
    auto started = f.start();
    QVERIFY(started.has_value());
    QVERIFY(!started->hasValue());
    QCOMPARE(started->error(), QStringLiteral("Screen Recording permission is not granted."));
    QVERIFY(!f.service->isRunning());
    // A start that fails sends no running signal at all, not even a false.
    QCOMPARE(f.running->size(), 0);
}

void TestCaptureService::stopTwiceIsHarmless()
{
    Fixture f;
    f.service->stop(); // never started
    QVERIFY(f.start()->hasValue());
    // Kept here because the source lets go of its stream on the first stop.
    std::shared_ptr<FrameStream> stream = f.source->current();
    f.service->stop();
    f.service->stop();
    QVERIFY(!f.service->isRunning());
    // Each stop() reports false, even when nothing was running: one before the start and two after
    // it.
    QCOMPARE(f.runningValues(), (QList<bool>{false, true, false, false}));
    QVERIFY(stream->isEnded());
    QVERIFY(!f.source->isRunning());
    // The ended stream takes no more frames.
    QVERIFY(!stream->offer(numberedFrame(1)));
    QTest::qWait(30);
    QCOMPARE(f.previews->size(), 0);
}

void TestCaptureService::stopDuringRecognitionDropsItsResult()
{
    Fixture f(200ms);
    QVERIFY(f.start()->hasValue());
    f.source->current()->offer(numberedFrame(1));
    QTRY_COMPARE(f.factory->engines.at(0)->started.load(), 1);
    f.service->stop();
    // Twice the engine's delay, so a result that was not dropped would have arrived by now.
    QTest::qWait(400);
    QCOMPARE(f.results->size(), 0);
    QCOMPARE(f.runningValues(), (QList<bool>{true, false}));
}

void TestCaptureService::stopWhileStartingWins()
{
    Fixture f;
    f.source->holdStarts = true;
    QFuture<Expected<void>> starting = f.service->start(CaptureDisplay(), false, 1280, 30);
    // The start is still unanswered here. Its stream turns up only afterwards, when the service
    // has already been told to stop.
    f.service->stop();
    f.source->releaseStart(0);
    auto started = await(starting);
    QVERIFY(started.has_value());
    QVERIFY(!started->hasValue());
    QVERIFY2(started->error().startsWith(QStringLiteral("Stream failed: ")), qPrintable(started->error()));
    QVERIFY(!f.service->isRunning());
    // There was no stream to end when stop() was called, so the late one has to be ended when it
    // arrives, or its source would go on feeding it.
    QVERIFY(f.source->streams.at(0)->isEnded());
    // The single false is from stop(); the overtaken start never reports true.
    QCOMPARE(f.runningValues(), QList<bool>{false});
}

void TestCaptureService::laterStartWinsOverAnEarlierOne()
{
    Fixture f;
    f.source->holdStarts = true;
    QFuture<Expected<void>> first = f.service->start(CaptureDisplay(), false, 1280, 30);
    QFuture<Expected<void>> second = f.service->start(CaptureDisplay(), false, 640, 30);
    f.source->releaseStart(1);
    // Marked as overtaken so that the fake leaves the second stream current. Otherwise begin()
    // would finish it and the checks below would fail.
    f.source->releaseStart(0, true); // the earlier start answers last
    auto firstResult = await(first);
    auto secondResult = await(second);
    QVERIFY(firstResult && !firstResult->hasValue());
    QVERIFY(secondResult && secondResult->hasValue());
    QVERIFY(f.service->isRunning());
    // The fake never made this stream current and so never finished it; that it has ended is the
    // service's doing.
    QVERIFY(f.source->streams.at(0)->isEnded());
    QVERIFY(!f.source->streams.at(1)->isEnded());
    // Only the second stream feeds the loop.
    f.source->streams.at(1)->offer(numberedFrame(9));
    QTRY_COMPARE(f.results->size(), 1);
    QCOMPARE(f.result(0).detectedNotes, QStringList{"9"});
}

void TestCaptureService::restartDropsTheOldLoop()
{
    Fixture f(200ms);
    QVERIFY(f.start()->hasValue());
    std::shared_ptr<FrameStream> old = f.source->current();
    old->offer(numberedFrame(1));
    QTRY_COMPARE(f.factory->engines.at(0)->started.load(), 1);
    QVERIFY(f.start()->hasValue()); // restart while the recognition runs
    // The fake finishes the old stream when the new one begins, while frame 1 is still being
    // recognised.
    QVERIFY(old->isEnded());
    QVERIFY(f.service->isRunning());
    f.source->current()->offer(numberedFrame(2));
    QTRY_COMPARE_WITH_TIMEOUT(f.results->size(), 1, 3000);
    // Leaves time for a late result of the old loop to show up, which a count checked straight
    // away would miss.
    QTest::qWait(300);
    // The old loop's result (frame 1) was dropped; the new loop's came through.
    QCOMPARE(f.results->size(), 1);
    QCOMPARE(f.result(0).detectedNotes, QStringList{"2"});
    // Two trues with no false between them: a restart is not reported as a stop.
    QCOMPARE(f.runningValues(), (QList<bool>{true, true}));
}

void TestCaptureService::streamFailureStopsAndReports()
{
    Fixture f;
    QVERIFY(f.start()->hasValue());
    f.source->current()->finish(CaptureError::streamFailed(QStringLiteral("the connection to the X server was lost")));
    QTRY_COMPARE(f.failures->size(), 1);
    QCOMPARE(f.failures->at(0).at(0).toString(),
             QStringLiteral("Stream failed: the connection to the X server was lost"));
    // Checked without further waiting: whoever hears of the failure already finds the service
    // stopped.
    QVERIFY(!f.service->isRunning());
    QCOMPARE(f.runningValues(), (QList<bool>{true, false}));
}

void TestCaptureService::streamEndStopsTheLoop()
{
    Fixture f(100ms);
    QVERIFY(f.start()->hasValue());
    std::shared_ptr<FrameStream> stream = f.source->current();
    stream->offer(numberedFrame(1));
    // Unlike stop(), the end of the stream lets the frame already offered be read and its result
    // sent, and only then is the loop over.
    stream->finish(); // ends while the frame is being recognised
    QTRY_COMPARE(f.results->size(), 1);
    QTRY_VERIFY(!f.service->isRunning());
    // A stream finished without an error counts as a normal end and is not reported as a failure.
    QCOMPARE(f.failures->size(), 0);
    QCOMPARE(f.runningValues(), (QList<bool>{true, false}));
}

// An engine that throws (here out of memory) ends its recognition without a
// result; the loop reads the next frame, and the failure is logged once per
// capture session.
void TestCaptureService::throwingEngineGivesNoResultAndTheLoopGoesOn()
{
    Fixture f;
    QVERIFY(f.start()->hasValue());
    // The factory keeps the engine alive, so the reference stays valid throughout the test,
    // including the second session.
    FakeEngine &engine = *f.factory->engines.back();
    engine.throwing = true;
    const QRegularExpression logged(QStringLiteral("^The recognition engine failed; .*std::bad_alloc"));
    QTest::ignoreMessage(QtWarningMsg, logged);
    // ignoreMessage() lets one matching warning through and requires that it comes; this makes a
    // further one fail the test. Together they demand exactly one warning for the three throws
    // below.
    QTest::failOnWarning(logged);
    int offered = 0;
    auto offerAndWait = [&] {
        // Each frame is offered only when a recognition is due, so none is dropped and the
        // engine's count of starts equals the number of frames offered.
        f.source->current()->offer(numberedFrame(++offered));
        QTRY_COMPARE(engine.started.load(), offered);
        QTest::qWait(int(CaptureService::minInferenceInterval.count()) + 50); // the next one is due
    };
    for (int i = 0; i < 3; ++i)
        offerAndWait();
    QCOMPARE(f.results->size(), 0);
    QVERIFY(f.service->isRunning());

    engine.throwing = false;
    // The failures left the loop intact: the same engine reads the next frame and gives its result
    // as usual.
    f.source->current()->offer(numberedFrame(++offered));
    QTRY_COMPARE(f.results->size(), 1);
    QCOMPARE(f.result(0).detectedNotes, QStringList{QString::number(offered)});

    // A new capture session says it again, once.
    f.service->stop();
    // The restart goes on with the same engine; with a new one the count of starts awaited in
    // offerAndWait() would stand still.
    QVERIFY(f.start()->hasValue());
    engine.throwing = true;
    // The earlier allowance is used up, so the new session needs its own. Two throws follow, and a
    // second warning would again fail the test.
    QTest::ignoreMessage(QtWarningMsg, logged);
    offerAndWait();
    offerAndWait();
    QVERIFY(f.service->isRunning());
}

// A core application is enough, since images are only filled and read pixel by pixel and no window
// or display is needed.
QTEST_GUILESS_MAIN(TestCaptureService)
#include "test_capture_service.moc"
