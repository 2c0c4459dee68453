// The Wayland capture source (desktop portal + PipeWire) in a private headless
// Wayland session, and the choice between Wayland and X11.

#include "services/capture/CaptureError.h"
#include "services/capture/CaptureService.h"
#include "services/capture/DesktopCaptureSource.h"
#include "services/capture/wayland/PipeWireVideoStream.h"
#include "services/capture/wayland/PortalRestoreTokens.h"
#include "services/capture/wayland/WaylandScreenCaptureManager.h"
#include "support/AwaitFuture.h"
#include "support/CapturePattern.h"
#include "support/WaylandImageWindow.h"
#include "support/WaylandSession.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <spa/param/video/raw.h>

#include <cmath>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Runs the capture source end to end against one private session that the tests share: a test
// builds a manager, starts a cast, pulls frames and checks the stop, failure and permission
// behaviour around it. Each test gets an empty token store and a portal that says yes, so a test
// that wants a refusal sets it after that. Starts come back as futures and are awaited before
// anything is read from the stream. The conversion test works on bytes in memory and needs no
// session, and the last tests cover the choice of source. Since the session outlives a test,
// whatever a test pauses, kills or changes in the environment has to be put back for the next one.
const QString kNotAuthorized = QStringLiteral("Screen Recording permission is not granted.");

// Returns a QByteArray by value so that constData() in a QVERIFY2 stays valid until that whole
// statement ends. A success gives an empty text, because error() is read only when there is no
// value.
template <class E>
QByteArray errorText(const E &expected)
{
    return expected.hasValue() ? QByteArray() : expected.error().toUtf8();
}

// Without an engine the service still runs its frame loop, which is all the
// stream-failure test needs.
class NoEngineFactory : public OCREngineFactory {
public:
    std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &, const OCREngineModels &,
                                                  const OCRThresholds &) override
    {
        return nullptr;
    }
};

} // namespace

// A macro and not a function, because QSKIP and QVERIFY2 return from the function they stand in;
// inside a helper they would only leave the helper and the test would run on. A machine that
// cannot host the session skips the test, while a session that should run but does not fails it.
// The do/while makes it a single statement that takes a semicolon.
#define REQUIRE_SESSION()                                                                                              \
    do {                                                                                                               \
        if (!m_session->isAvailable())                                                                                 \
            QSKIP(qPrintable(m_session->skipReason()));                                                                \
        QVERIFY2(m_session->isRunning(), qPrintable(m_session->error()));                                              \
    } while (false)

class TestWaylandCapture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void convert_data();
    void convert();

    void displaysAreListed();
    void capturesThePatternScaled();
    void stillScreenKeepsTheFrameRate();
    void refusalIsNotAuthorized();
    void consentIsAskedOnce();
    void otherMonitorKeepsNoToken();
    void noPromptWithoutPermissionRequest();
    void endingTheConsumerStopsTheCast();
    void stopEndsTheStream();
    void restartEndsTheOldStream();
    void stopWhileAskingLeavesNothingRunning();
    void lostBackendFailsTheStream();
    void waylandIsChosenOnlyWithThePortal();
    void desktopSourceCastsTheWaylandDisplay();

private:
    // The display is built by hand from the session's own name and size, so a start does not
    // depend on listing the displays first.
    CaptureDisplay headless() const;
    std::unique_ptr<WaylandScreenCaptureManager> makeManager() const;
    // Two layers of result: the optional is empty if the wait gave up, the Expected inside holds
    // the stream or the error text. Check the outer one before dereferencing it.
    std::optional<Expected<std::shared_ptr<FrameStream>>> start(WaylandScreenCaptureManager &manager, int width,
                                                                double fps, bool requestPermission = true);
    // The next frame of `stream`. A compositor sends a cast a picture only for a
    // change, and may owe an earlier cast of the same back-end the first change
    // it sees, so the window is drawn again every 100 ms meanwhile, as a live
    // screen changes.
    std::optional<QImage> nextFrame(FrameStream &stream, std::chrono::milliseconds timeout = 10s);

    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the window is a client of this session's compositor.
    std::unique_ptr<WaylandSession> m_session;
    std::unique_ptr<QTemporaryDir> m_tokens; // a fresh token store per test
    std::unique_ptr<WaylandImageWindow> m_window;
};

// Runs once before all tests. The window is made only for a running session, so m_window stays
// null otherwise and code that can be reached without it has to check.
void TestWaylandCapture::initTestCase()
{
    m_session = std::make_unique<WaylandSession>();
    if (m_session->isAvailable() && m_session->isRunning()) {
        m_window = std::make_unique<WaylandImageWindow>(m_session->waylandDisplay(),
                                                        patternImage(m_session->outputSize()));
    }
}

// Runs before every test and every data row. Consent is set back to true here because the session
// keeps the answer a previous test gave it, and a leftover refusal would fail the next start.
void TestWaylandCapture::init()
{
    m_tokens = std::make_unique<QTemporaryDir>();
    if (m_session->isRunning())
        m_session->setConsent(true);
}

// Destroying the QTemporaryDir deletes the directory with its token file, so a permission granted
// in one test cannot answer for another.
void TestWaylandCapture::cleanup()
{
    m_tokens.reset();
}

CaptureDisplay TestWaylandCapture::headless() const
{
    CaptureDisplay display;
    display.name = m_session->outputName();
    display.frame = QRect(QPoint(0, 0), m_session->outputSize());
    return display;
}

// The token file lies in the directory of the current test. Two managers made within one test
// would share that store.
std::unique_ptr<WaylandScreenCaptureManager> TestWaylandCapture::makeManager() const
{
    return std::make_unique<WaylandScreenCaptureManager>(WaylandScreenCaptureManager::Options{
        m_session->waylandDisplay(), m_tokens->filePath(QStringLiteral("tokens.ini"))});
}

std::optional<Expected<std::shared_ptr<FrameStream>>> TestWaylandCapture::start(WaylandScreenCaptureManager &manager,
                                                                               int width, double fps,
                                                                               bool requestPermission)
{
    return awaitFuture(manager.startStream(headless(), false, width, requestPermission, fps));
}

// Waits in slices of 100 ms and redraws after each empty one, so a frame is returned as soon as it
// comes. The stream is checked for its end only after a slice without a frame, so a frame still
// waiting is handed out first. Empty means a timeout or an ended stream; the last slice may
// overrun the timeout by about 100 ms.
std::optional<QImage> TestWaylandCapture::nextFrame(FrameStream &stream, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout.count()) {
        if (std::optional<QImage> frame = stream.waitNext(100ms))
            return frame;
        if (stream.isOver())
            return std::nullopt;
        if (m_window)
            m_window->redraw();
    }
    return std::nullopt;
}

void TestWaylandCapture::convert_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QByteArray>("pixel"); // the bytes of one pixel in memory
    QTest::addColumn<QRgb>("colour");
    // The length 4 is given because the pixel can contain a zero byte, at which a plain C string
    // would end. Blue comes first in memory: 0x28, 0x1e, 0xdc are 40, 30, 220, which is qRgb(220,
    // 30, 40).
    QTest::newRow("BGRx") << quint32(SPA_VIDEO_FORMAT_BGRx) << QByteArray("\x28\x1e\xdc\x00", 4) << qRgb(220, 30, 40);
    // The fourth byte is 0x10, nearly transparent. If alpha were applied, the colour would come
    // out much darker or blended; it must come out unchanged.
    QTest::newRow("BGRA, alpha ignored") << quint32(SPA_VIDEO_FORMAT_BGRA) << QByteArray("\x28\x1e\xdc\x10", 4)
                                         << qRgb(220, 30, 40);
    QTest::newRow("RGBx") << quint32(SPA_VIDEO_FORMAT_RGBx) << QByteArray("\xdc\x1e\x28\x00", 4) << qRgb(220, 30, 40);
    // Alpha is 0 here, so a conversion that honoured it would lose the colour altogether.
    QTest::newRow("RGBA, alpha ignored") << quint32(SPA_VIDEO_FORMAT_RGBA) << QByteArray("\xdc\x1e\x28\x00", 4)
                                         << qRgb(220, 30, 40);
}

void TestWaylandCapture::convert()
{
    QFETCH(quint32, format);
    QFETCH(QByteArray, pixel);
    QFETCH(QRgb, colour);
    // 40 × 20 pixels with 8 bytes of padding per row; the left half is the colour,
    // the right half black. Cropped to the middle 20 × 10, scaled to 10 wide.
    const int width = 40;
    const int height = 20;
    // 40 * 4 + 8 = 168 bytes per row. A conversion that took 160 from the width instead would
    // shift each row by two more pixels and smear the edge between the halves.
    const qsizetype stride = width * 4 + 8;
    QByteArray memory(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x)
            memory.replace(y * stride + x * 4, 4, pixel);
    }
    // No crop is set at first, which has to mean the whole picture.
    PipeWireVideoStream::Picture picture;
    picture.bits = reinterpret_cast<const uchar *>(memory.constData());
    picture.size = QSize(width, height);
    picture.stride = stride;
    picture.spaFormat = format;

    // 40 × 20 scaled to 20 wide gives 20 × 10, so the edge between the halves falls at x = 10. The
    // samples at x = 4 and x = 15 lie well away from it, where smoothing cannot mix the two
    // colours.
    const QImage whole = PipeWireVideoStream::convert(picture, 20);
    QCOMPARE(whole.size(), QSize(20, 10));
    QCOMPARE(whole.format(), QImage::Format_RGB32);
    QVERIFY2(sameColour(whole.pixel(4, 5), colour), qPrintable(colourText(whole.pixel(4, 5))));
    QVERIFY(sameColour(whole.pixel(15, 5), qRgb(0, 0, 0)));

    // The crop covers source columns 10 to 29 and rows 5 to 14. The edge at source column 20 is 10
    // columns into the crop and lands at x = 5 after halving, so x = 1 is coloured and x = 8
    // black. An ignored crop would give the same 10 × 5 size, but then x = 1 and x = 8 would agree
    // too, so the size and samples together only check the mapping of the cropped part.
    picture.crop = QRect(10, 5, 20, 10);
    const QImage cropped = PipeWireVideoStream::convert(picture, 10);
    QCOMPARE(cropped.size(), QSize(10, 5));
    QVERIFY(sameColour(cropped.pixel(1, 2), colour));
    QVERIFY(sameColour(cropped.pixel(8, 2), qRgb(0, 0, 0)));
    // The image owns its pixels: PipeWire's buffer goes back to the compositor.
    memory.fill('\xff');
    QVERIFY(sameColour(cropped.pixel(1, 2), colour));

    // A planar format does not have the four bytes per pixel used above. An unsupported format has
    // to give a null image, not misread pixels.
    picture.spaFormat = SPA_VIDEO_FORMAT_I420;
    QVERIFY(PipeWireVideoStream::convert(picture, 10).isNull());
}

// Also backs the other tests: headless() assumes the one output sits at the origin with the
// session's size, which is what is compared here.
void TestWaylandCapture::displaysAreListed()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    const auto displays = awaitFuture(manager->availableDisplays());
    QVERIFY(displays.has_value());
    QVERIFY2(displays->hasValue(), errorText(*displays).constData());
    QCOMPARE((*displays)->size(), std::size_t(1));
    const CaptureDisplay &display = (*displays)->front();
    QCOMPARE(display.name, m_session->outputName());
    QCOMPARE(display.frame, QRect(QPoint(0, 0), m_session->outputSize()));
}

void TestWaylandCapture::capturesThePatternScaled()
{
    REQUIRE_SESSION();
    // The window must fill the output, since the frame is compared with the pattern at positions
    // counted from the output's corner.
    QVERIFY2(m_window && m_window->isShown(), m_window ? qPrintable(m_window->error()) : "no window");
    QCOMPARE(m_window->size(), m_session->outputSize());
    const auto manager = makeManager();
    const auto started = start(*manager, 1280, 30);
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    QVERIFY(manager->isRunning());

    const std::optional<QImage> frame = nextFrame(*started->value());
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(1280, 720));
    QCOMPARE(frame->format(), QImage::Format_RGB32);
    // The factor 1280 / 1920 = 2/3 maps pattern positions to the scaled frame, so the test relies
    // on an output 1920 wide; 720 rows follow from its 1080.
    const QString mismatch = patternMismatch(*frame, 1280.0 / 1920.0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Position (20, 700) in the frame is about (30, 1050) on the output, near the bottom left
    // corner. A frame with its lower part missing would fail here.
    QVERIFY(sameColour(frame->pixel(20, 700), kBackground));
    manager->stopStream();
    QVERIFY(!manager->isRunning());
}

void TestWaylandCapture::stillScreenKeepsTheFrameRate()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    const auto started = start(*manager, 640, 15);
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    std::shared_ptr<FrameStream> stream = started->value();
    // A first frame has to arrive before the pause, because the repeats checked below need a
    // picture to repeat.
    QVERIFY(nextFrame(*stream).has_value());

    // A compositor sends nothing while the screen stands still; a stopped one
    // certainly sends nothing.
    m_session->pauseCompositor(true);
    // A guard, because a failing check returns early and the paused compositor would otherwise
    // hang over the tests that follow.
    const auto resume = qScopeGuard([this] { m_session->pauseCompositor(false); });
    QTest::qWait(300); // a picture already on its way lands first
    // Two counters tell the cases apart: received counts pictures that came in from the
    // compositor, offered counts frames handed to the stream, repeats included.
    const auto offeredBefore = manager->offeredFrames();
    const auto receivedBefore = manager->receivedFrames();
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(1000);
    const auto offered = manager->offeredFrames() - offeredBefore;
    const auto received = manager->receivedFrames() - receivedBefore;
    // The measured time is used rather than the nominal second, since qWait may take longer on a
    // busy machine and more frames would then be due.
    const double seconds = timer.elapsed() / 1000.0;
    manager->stopStream();
    // The last picture keeps coming at the rate: never faster, and on a loaded
    // machine maybe slower.
    QCOMPARE(received, std::uint64_t(0));
    // For 1.02 s at 15 frames per second this allows ceil(15.3) + 1 = 17 frames; the extra one
    // covers a frame falling just on the edge of the measured time. The lower bound of 3 only
    // shows that repeating goes on at all.
    QVERIFY2(offered <= std::uint64_t(std::ceil(seconds * 15)) + 1, qPrintable(QString::number(offered)));
    QVERIFY2(offered >= 3, qPrintable(QString::number(offered)));
    // The manager has served a single stream, so its total and the stream's own count must agree,
    // also after the stop.
    QCOMPARE(stream->stats().offered, manager->offeredFrames());
}

void TestWaylandCapture::refusalIsNotAuthorized()
{
    REQUIRE_SESSION();
    // Has to come after init(), which has just set consent to true.
    m_session->setConsent(false);
    const auto manager = makeManager();
    const auto started = start(*manager, 640, 30);
    QVERIFY(started.has_value());
    QVERIFY(!started->hasValue());
    QCOMPARE(started->error(), kNotAuthorized);
    QVERIFY(!manager->isRunning());
    // A refusal must leave no token behind, read here through a second store object on the same
    // file.
    QVERIFY(!PortalRestoreTokens(m_tokens->filePath(QStringLiteral("tokens.ini"))).token(m_session->outputName()));
}

void TestWaylandCapture::consentIsAskedOnce()
{
    REQUIRE_SESSION();
    // Opened before the manager has written anything, so token() has to see what is stored later
    // by another object.
    const PortalRestoreTokens tokens(m_tokens->filePath(QStringLiteral("tokens.ini")));
    const auto manager = makeManager();
    const auto first = start(*manager, 640, 30);
    QVERIFY(first.has_value());
    QVERIFY2(first->hasValue(), errorText(*first).constData());
    manager->stopStream();
    const std::optional<QString> token = tokens.token(m_session->outputName());
    QVERIFY(token.has_value());

    // The user would now refuse, but is not asked: the token restores the cast.
    m_session->setConsent(false);
    const auto second = start(*manager, 640, 30);
    QVERIFY(second.has_value());
    QVERIFY2(second->hasValue(), errorText(*second).constData());
    QVERIFY(nextFrame(*second->value()).has_value());
    manager->stopStream();
    // The restored cast must leave a token in the store as well, or the start after it would have
    // to ask again.
    QVERIFY(tokens.token(m_session->outputName()).has_value());
}

void TestWaylandCapture::otherMonitorKeepsNoToken()
{
    REQUIRE_SESSION();
    // The app asked for a display right of HEADLESS-1, the portal granted
    // HEADLESS-1 (as a user who picks another monitor in the dialog): the token
    // would restore the wrong monitor for the display asked for.
    CaptureDisplay elsewhere = headless();
    // Only the position changes: with a width of 1920 the frame moves from x = 0 to x = 1920,
    // while the name stays that of the real output. A check by name alone would therefore take the
    // granted monitor for the right one and keep the token.
    elsewhere.frame.moveLeft(elsewhere.frame.width());
    const auto manager = makeManager();
    const auto started = awaitFuture(manager->startStream(elsewhere, false, 640, true, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    manager->stopStream();
    QVERIFY(!PortalRestoreTokens(m_tokens->filePath(QStringLiteral("tokens.ini"))).token(elsewhere.name));
}

void TestWaylandCapture::noPromptWithoutPermissionRequest()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    // Consent is true and the token store is empty, so asking would have succeeded and there is
    // nothing to restore. The error can only mean that the portal was not asked on the user's
    // behalf.
    const auto started = start(*manager, 640, 30, false);
    QVERIFY(started.has_value());
    QVERIFY(!started->hasValue());
    QCOMPARE(started->error(), kNotAuthorized);
}

void TestWaylandCapture::endingTheConsumerStopsTheCast()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    auto started = start(*manager, 640, 60);
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    std::shared_ptr<FrameStream> stream = started->value();
    // Drops the reference held in the result, leaving `stream` as the test's own handle. This is
    // why `started` is not const.
    started.reset();
    QVERIFY(nextFrame(*stream).has_value());

    // The end comes from the consumer's side here, not through stopStream(). The manager may
    // notice it a little later, so the check is repeated for up to 5 s.
    stream->end();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isRunning(), 5000);
    const auto offered = manager->offeredFrames();
    // At 60 frames per second 200 ms would bring about 12 more frames, so an equal count shows
    // that the frame clock has stopped too.
    QTest::qWait(200);
    QCOMPARE(manager->offeredFrames(), offered);
    // Stopping after the cast has already ended by itself must be accepted.
    manager->stopStream();
    QVERIFY(!manager->isRunning());
}

void TestWaylandCapture::stopEndsTheStream()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    manager->stopStream(); // idle: harmless
    QVERIFY(!manager->isRunning());
    const auto started = start(*manager, 640, 60);
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    std::shared_ptr<FrameStream> stream = started->value();
    manager->stopStream();
    QVERIFY(!manager->isRunning());
    QVERIFY(stream->isOver());
    // A requested stop is a normal end and carries no error, unlike the loss of the back-end,
    // which has to be reported.
    QVERIFY(!stream->error().has_value());
    // Gives a frame already under way time to be counted before the baseline is read.
    QTest::qWait(100);
    const auto offered = manager->offeredFrames();
    QTest::qWait(200);
    QCOMPARE(manager->offeredFrames(), offered);
}

void TestWaylandCapture::restartEndsTheOldStream()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    const auto first = start(*manager, 640, 60);
    QVERIFY(first.has_value());
    QVERIFY2(first->hasValue(), errorText(*first).constData());
    // Started without a stop in between. The new width of 320 tells the streams apart: the 320 ×
    // 180 frame below cannot come from the old one, which was 640 wide.
    const auto second = start(*manager, 320, 60);
    QVERIFY(second.has_value());
    QVERIFY2(second->hasValue(), errorText(*second).constData());
    // Checked as soon as the second start is done, without a retry: the old stream must be over by
    // then, so two casts never feed consumers side by side.
    QVERIFY(first->value()->isOver());
    QVERIFY(manager->isRunning());
    const std::optional<QImage> frame = nextFrame(*second->value());
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(320, 180));
    manager->stopStream();
}

void TestWaylandCapture::stopWhileAskingLeavesNothingRunning()
{
    REQUIRE_SESSION();
    const auto manager = makeManager();
    QFuture<Expected<std::shared_ptr<FrameStream>>> starting = manager->startStream(headless(), false, 640, true, 60);
    // Called without waiting for the future, so the stop meets a start that is still under way.
    // The future must nevertheless finish, with an error, or its caller would wait for ever.
    manager->stopStream();
    const auto result = awaitFuture(starting);
    QVERIFY(result.has_value());
    QVERIFY(!result->hasValue());
    QVERIFY2(result->error().startsWith(QStringLiteral("Stream failed: ")), errorText(*result).constData());
    QVERIFY(!manager->isRunning());
    // The manager is new, so zero means that no frame was offered at any time.
    QCOMPARE(manager->offeredFrames(), std::uint64_t(0));
}

void TestWaylandCapture::lostBackendFailsTheStream()
{
    REQUIRE_SESSION();
    // Shared, because the service takes the manager while the test keeps its own pointer to check
    // that it stops.
    auto manager = std::shared_ptr<WaylandScreenCaptureManager>(makeManager());
    CaptureService service(manager, std::make_shared<NoEngineFactory>(), OCRROIConfig{}, OCREngineModels{},
                           OCRThresholds::startingValues());
    QStringList failures;
    connect(&service, &CaptureServiceProtocol::streamFailed, this,
            [&](const QString &description) { failures << description; });
    int previews = 0;
    connect(&service, &CaptureServiceProtocol::previewPublisher, this, [&](const QImage &) { ++previews; });
    const auto started = awaitFuture(service.start(headless(), false, 640, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    QElapsedTimer waited;
    waited.start();
    // At least one preview has to arrive first. It proves that the stream was live, so the failure
    // below is that of a running cast and not of its start.
    while (previews == 0 && waited.elapsed() < 10000) {
        m_window->redraw(); // see nextFrame()
        QTest::qWait(100);
    }
    QVERIFY(previews > 0);

    // Takes the portal's back-end away while the cast runs. The loss has to travel from the
    // manager's stream through the service's frame loop to the streamFailed signal.
    m_session->killScreenCastBackend();
    QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty(), 10000);
    // Exactly one report is expected, and the size check below demands a reason after the fixed
    // prefix.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.front().startsWith(QStringLiteral("Stream failed: ")), qPrintable(failures.front()));
    QVERIFY(failures.front().size() > QStringLiteral("Stream failed: ").size());
    QTRY_VERIFY_WITH_TIMEOUT(!service.isRunning(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->isRunning(), 5000);
    // The session is shared, and later tests need a working back-end to cast again.
    QVERIFY2(m_session->restartScreenCastBackend(), qPrintable(m_session->error()));
}

void TestWaylandCapture::waylandIsChosenOnlyWithThePortal()
{
    REQUIRE_SESSION();
    const QByteArray savedDisplay = qgetenv("WAYLAND_DISPLAY");
    const QByteArray savedType = qgetenv("XDG_SESSION_TYPE");
    // The environment belongs to the whole process, and the test after this one makes a source
    // that must still find Wayland. The guard also runs when a check returns early. An unset type
    // comes back from qgetenv as a null array and is unset again, since an empty variable is not
    // the same as none.
    const auto restore = qScopeGuard([&] {
        qputenv("WAYLAND_DISPLAY", savedDisplay);
        if (savedType.isNull())
            qunsetenv("XDG_SESSION_TYPE");
        else
            qputenv("XDG_SESSION_TYPE", savedType);
    });
    const QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());

    QCOMPARE(DesktopCaptureSource::detect(bus), DesktopCaptureSource::Kind::wayland);
    // A session that names itself Wayland without a socket variable counts too.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    QCOMPARE(DesktopCaptureSource::detect(bus), DesktopCaptureSource::Kind::wayland);
    // No Wayland session: X11, whatever the bus offers.
    qputenv("XDG_SESSION_TYPE", "x11");
    QCOMPARE(DesktopCaptureSource::detect(bus), DesktopCaptureSource::Kind::x11);

    // A Wayland session whose bus has no portal (a bus of its own with no
    // service files, so nothing starts on demand), or no bus at all: X11.
    qputenv("WAYLAND_DISPLAY", savedDisplay);
    QTemporaryDir dir(QStringLiteral("/tmp/quorvel-bus-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("bus"));
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                     .arg(socket)
                     .toUtf8());
    // Closing writes the buffered text to disk; the daemon started next reads this file.
    config.close();
    QProcess daemon;
    // With --nofork the daemon stays the process that QProcess started, so terminate() below
    // reaches it.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile")});
    QVERIFY(daemon.waitForStarted());
    // The socket's file appears when the daemon binds it, a moment before it
    // listens: a connection made in between is refused, so try again.
    const auto connectBare = [&socket] {
        // connectToBus returns the existing connection when the name is taken, so the one from a
        // failed try has to be dropped before the next.
        QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket, QStringLiteral("bare"))
            .isConnected();
    };
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) && connectBare(), 10000);
    {
        // The block ends the life of this handle before disconnectFromBus. The connection closes
        // only once the last QDBusConnection referring to it is gone.
        const QDBusConnection bare(QStringLiteral("bare"));
        QVERIFY(bare.isConnected());
        QCOMPARE(DesktopCaptureSource::detect(bare), DesktopCaptureSource::Kind::x11);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
    // A name that was never connected gives an invalid connection, which stands for having no bus
    // at all.
    QCOMPARE(DesktopCaptureSource::detect(QDBusConnection(QStringLiteral("no such connection"))),
             DesktopCaptureSource::Kind::x11);
    daemon.terminate();
    daemon.waitForFinished();
}

// Goes through the public source alone: the display it lists is the one handed back to
// startStream, where the other tests build theirs by hand.
void TestWaylandCapture::desktopSourceCastsTheWaylandDisplay()
{
    REQUIRE_SESSION();
    // What the app makes: the choice is the process's, the settings its own.
    DesktopCaptureSource source;
    const auto displays = awaitFuture(source.availableDisplays());
    QVERIFY(displays.has_value());
    QVERIFY2(displays->hasValue(), errorText(*displays).constData());
    QCOMPARE((*displays)->size(), std::size_t(1));
    const CaptureDisplay display = (*displays)->front();
    QCOMPARE(display.name, m_session->outputName());

    const auto started = awaitFuture(source.startStream(display, false, 960, true, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    QVERIFY(source.isRunning());
    const std::optional<QImage> frame = nextFrame(*started->value());
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(960, 540));
    // 960 / 1920 = 0.5, so the pattern is expected at half size, 960 × 540.
    const QString mismatch = patternMismatch(*frame, 960.0 / 1920.0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    source.stopStream();
    QVERIFY(!source.isRunning());
    // Stopping the source has to reach the stream of the manager behind it, not just change the
    // source's own state.
    QVERIFY(started->value()->isOver());
}

// Runs on a QCoreApplication, so Qt opens no display of its own. QImage works without a GUI
// application, and the pattern window gets its display name from the session.
QTEST_GUILESS_MAIN(TestWaylandCapture)
#include "test_wayland_capture.moc"
