// The X11 capture source against a private Xvfb server.

#include "services/capture/CaptureError.h"
#include "services/capture/DesktopCaptureSource.h"
#include "services/capture/ScreenCaptureManager.h"
#include "support/CapturePattern.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Waits for a future while the event loop runs (its continuations are queued to
// this thread).
// The error text, or nothing when there is a value (test messages are built
// before the check).
template <class E>
QByteArray errorText(const E &expected)
{
    // The callers take constData() of this temporary, which stays valid until the end of the
    // QVERIFY2 statement that uses it.
    return expected.hasValue() ? QByteArray() : expected.error().toUtf8();
}

// The result has two layers. An empty optional means that time ran out, while a failure of the
// operation itself arrives as an Expected without a value, so callers check in that order. A
// timeout does not cancel the operation.
template <class T>
std::optional<T> await(QFuture<T> future, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    // Without a flag to wait for more events, processEvents() returns once none are pending, so
    // this loop polls. The 20 ms cap one turn, so that a steady flow of events cannot put off the
    // timeout check.
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // result() would block this thread on an unfinished future, and with it the event loop that
    // has to run the continuations.
    if (!future.isFinished())
        return std::nullopt;
    return future.result();
}

// Sets, or replaces, the RandR monitor `name` of the server, as
// `xrandr --setmonitor` does; empty when done, else why not.
QString setMonitor(const QByteArray &display, const QByteArray &name, const QRect &rect)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    QString error;
    if (xcb_connection_has_error(connection)) {
        error = QStringLiteral("cannot connect");
    } else {
        // Announces RandR 1.5, the version that introduced monitors. The reply's content is not
        // needed, but it is allocated for the caller and has to be freed.
        std::free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
        // RandR names monitors by atom, not by string. The 0 asks the server to create the atom
        // when it does not exist yet.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        // Zeroed, so the monitor is neither primary nor automatic and has no outputs. With no
        // outputs, no list follows the record and its fixed size is the whole of it.
        xcb_randr_monitor_info_t info{};
        info.name = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        // The protocol carries 16-bit fields: a position outside -32768…32767 or a size above
        // 65535 would be cut off by these casts.
        info.x = int16_t(rect.x());
        info.y = int16_t(rect.y());
        info.width = uint16_t(rect.width());
        info.height = uint16_t(rect.height());
        // The physical size assumes four pixels per millimetre, about 102 dpi: 800 pixels become
        // 200 mm.
        info.width_in_millimeters = uint32_t(rect.width() / 4);
        info.height_in_millimeters = uint32_t(rect.height() / 4);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // The server refuses a second monitor of one name: the old one goes first.
        std::free(xcb_request_check(connection, xcb_randr_delete_monitor_checked(connection, screen->root, info.name)));
        // Sent by hand: libxcb 1.15 sizes the generated SetMonitor request wrongly
        // and aborts.
        struct {
            // The window id ends the 8-byte head and the 24-byte monitor record follows directly,
            // so the request is 32 bytes, already a multiple of four, and needs no padding.
            xcb_randr_set_monitor_request_t head;
            xcb_randr_monitor_info_t info;
        } request{};
        request.head.window = screen->root;
        request.info = info;
        // xcb_send_request() uses the two entries in front of the pointer it is given. The data
        // therefore sits in parts[2], and parts + 2 is passed.
        iovec parts[4] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        // One data part, the extension whose major opcode xcb looks up, the minor opcode, and 1
        // for a request without a reply.
        xcb_protocol_request_t protocol = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        const xcb_void_cookie_t cookie{xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
        // A checked request keeps its error for this call instead of putting it in the event
        // queue. The call waits for the server, so the monitor is in place when the function
        // returns.
        if (xcb_generic_error_t *failed = xcb_request_check(connection, cookie)) {
            error = QStringLiteral("X error %1").arg(failed->error_code);
            std::free(failed);
        }
    }
    // Needed on the failure path too: xcb_connect() returns an object even when it cannot reach a
    // server, and that object must be released.
    xcb_disconnect(connection);
    return error;
}

} // namespace

class TestScreenCapture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void frameInterval_data();
    void frameInterval();
    void outputHeight_data();
    void outputHeight();

    void displaysAreListed();
    void capturesThePatternScaled();
    void capturesAWindow();
    void pacesToTheFrameRate();
    void endingTheConsumerStopsGrabbing();
    void stopEndsTheStream();
    void restartEndsTheOldStream();
    void stopWhileStartingLeavesNothingRunning();
    void unreachableDisplayIsNotAuthorized_data();
    void unreachableDisplayIsNotAuthorized();
    void lostServerFailsTheStream();
    void startGrabsTheDisplayAsItIsNow();
    void x11SessionNeverWaitsOnTheSessionBus();

private:
    // Started once in initTestCase() and shared. A test that changes monitors or kills its server
    // has to start one of its own, or later tests would see the damage.
    std::unique_ptr<XvfbServer> m_xvfb;
    // The first display of the shared server. Tests on other servers pass it as well, merely to
    // have a display to ask for.
    CaptureDisplay m_screen;
};

// A monitor that changed size after the displays were listed is grabbed as it is
// now, without listing the displays again.
void TestScreenCapture::startGrabsTheDisplayAsItIsNow()
{
    XvfbServer xvfb; // of its own: its monitors change
    QVERIFY2(xvfb.isRunning(), qPrintable(xvfb.error()));
    const QByteArray name = "QUORVEL-TEST";
    QString failed = setMonitor(xvfb.displayName(), name, QRect(0, 0, 800, 600));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    auto displays = ScreenCaptureManager::listDisplays(xvfb.displayName());
    QVERIFY2(displays.hasValue(), errorText(displays).constData());
    // Found by name, because the server may list other monitors and their order is not fixed here.
    const auto listed = std::find_if(displays->begin(), displays->end(),
                                     [&](const CaptureDisplay &display) { return display.name == QLatin1String(name); });
    QVERIFY(listed != displays->end());
    QCOMPARE(listed->frame, QRect(0, 0, 800, 600));

    // From here `listed` is stale in position and size. At width 600 the old 800 × 600 shape would
    // give 450 rows, and the new 1200 × 400 gives 200.
    failed = setMonitor(xvfb.displayName(), name, QRect(100, 50, 1200, 400));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The red window covers exactly the monitor's new area, so a grab at the old position would
    // include pixels outside it.
    QImage red(1200, 400, QImage::Format_RGB32);
    red.fill(qRgb(220, 30, 40));
    X11ImageWindow window(xvfb.displayName(), red, QPoint(100, 50));
    QVERIFY2(window.isShown(), qPrintable(window.error()));

    ScreenCaptureManager manager(xvfb.displayName());
    auto started = await(manager.startStream(*listed, false, 600, true, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    const std::optional<QImage> frame = started->value()->waitNext(5s);
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(600, 200)); // 1200 × 400 scaled, not 800 × 600
    // Two points near opposite corners and one in the middle: a shifted or oversized grab would
    // show something other than red at one of the corners.
    for (const QPoint &at : {QPoint(2, 2), QPoint(300, 100), QPoint(597, 197)})
        QVERIFY2(sameColour(frame->pixel(at), qRgb(220, 30, 40)), qPrintable(colourText(frame->pixel(at))));
    manager.stopStream();
}

void TestScreenCapture::initTestCase()
{
    m_xvfb = std::make_unique<XvfbServer>();
    // When initTestCase() fails, Qt Test runs none of the test functions, so they can use m_xvfb
    // and m_screen without checking them.
    QVERIFY2(m_xvfb->isRunning(), qPrintable(m_xvfb->error()));
    auto displays = ScreenCaptureManager::listDisplays(m_xvfb->displayName());
    QVERIFY2(displays.hasValue(), errorText(displays).constData());
    QVERIFY(!displays->empty());
    m_screen = displays->front();
}

void TestScreenCapture::frameInterval_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("interval");
    QTest::newRow("30") << 30.0 << 1.0 / 30;
    QTest::newRow("60") << 60.0 << 1.0 / 60;
    QTest::newRow("120 is held to 60") << 120.0 << 1.0 / 60;
    QTest::newRow("60.5 is held to 60") << 60.5 << 1.0 / 60;
    QTest::newRow("45") << 45.0 << 1.0 / 45;
    QTest::newRow("15") << 15.0 << 1.0 / 15;
    QTest::newRow("10 is held to 15") << 10.0 << 1.0 / 15;
    QTest::newRow("0") << 0.0 << 1.0 / 15;
    QTest::newRow("negative") << -30.0 << 1.0 / 15;
    // NaN compares false with both limits, so a plain clamp would let it through. It has to end at
    // the slowest rate.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0 / 15;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0 / 60;
}

void TestScreenCapture::frameInterval()
{
    QFETCH(double, fps);
    QFETCH(double, interval);
    const double seconds = std::chrono::duration<double>(ScreenCaptureManager::minimumFrameInterval(fps)).count();
    // The tolerance admits a duration in whole nanoseconds: 1/60 s is 16666666.67 ns, and rounding
    // either way is off by less than one.
    QVERIFY2(std::abs(seconds - interval) < 1e-9, qPrintable(QString::number(seconds, 'g', 12)));
}

// The rows follow one formula: aspect = width / max(height, 1), held to at least 0.1, then height
// = targetWidth / aspect, rounded.
void TestScreenCapture::outputHeight_data()
{
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<int>("targetWidth");
    QTest::addColumn<int>("height");
    QTest::newRow("1920x1080 at 1280") << QSizeF(1920, 1080) << 1280 << 720;
    // 1000 × 1440 / 2560 = 562.5, which becomes 563. An odd height is accepted.
    QTest::newRow("2560x1440 at 1000, half rounds up") << QSizeF(2560, 1440) << 1000 << 563;
    QTest::newRow("portrait") << QSizeF(1080, 1920) << 720 << 1280;
    QTest::newRow("height 1 uses the width as aspect") << QSizeF(400, 1) << 800 << 2;
    QTest::newRow("height below 1 counts as 1") << QSizeF(400, 0.5) << 800 << 2;
    // The aspect is 200 / 1, and 300 / 200 = 1.5 rounds to 2. Dividing by the real height would
    // divide by zero.
    QTest::newRow("height 0 counts as 1") << QSizeF(200, 0) << 300 << 2;
    // The aspect of 0 is raised to 0.1, and 200 / 0.1 = 2000.
    QTest::newRow("width 0 gives ten times the width") << QSizeF(0, 1080) << 200 << 2000;
    QTest::newRow("very tall is held to aspect 0.1") << QSizeF(10, 1000) << 100 << 1000;
    QTest::newRow("same size") << QSizeF(1280, 720) << 1280 << 720;
}

void TestScreenCapture::outputHeight()
{
    QFETCH(QSizeF, frame);
    QFETCH(int, targetWidth);
    QFETCH(int, height);
    QCOMPARE(ScreenCaptureManager::outputHeight(frame, targetWidth), height);
}

void TestScreenCapture::displaysAreListed()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    auto displays = await(manager.availableDisplays());
    QVERIFY(displays.has_value());
    QVERIFY2(displays->hasValue(), errorText(*displays).constData());
    QVERIFY(!(*displays)->empty());
    const CaptureDisplay &first = (*displays)->front();
    // Other tests build on this size: capturesThePatternScaled() fills the screen with a 1920 ×
    // 1080 window and derives its scale from 1920.
    QCOMPARE(first.frame, QRect(0, 0, 1920, 1080));
    QVERIFY(!first.name.isEmpty());
}

void TestScreenCapture::capturesThePatternScaled()
{
    X11ImageWindow window(m_xvfb->displayName(), patternImage(QSize(1920, 1080)), QPoint(0, 0));
    QVERIFY2(window.isShown(), qPrintable(window.error()));

    ScreenCaptureManager manager(m_xvfb->displayName());
    auto started = await(manager.startStream(m_screen, false, 1280, true, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    QVERIFY(manager.isRunning());
    std::shared_ptr<FrameStream> stream = started->value();

    const std::optional<QImage> frame = stream->waitNext(5s);
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(1280, 720));
    QCOMPARE(frame->format(), QImage::Format_RGB32);
    const QString mismatch = patternMismatch(*frame, 1280.0 / 1920.0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // At a scale of 2/3 this pixel shows the screen at (30, 1050), close to the lower left corner.
    QVERIFY(sameColour(frame->pixel(20, 700), kBackground));
    manager.stopStream();
}

void TestScreenCapture::capturesAWindow()
{
    const QImage picture = patternImage(QSize(1920, 1080)).copy(QRect(100, 100, 600, 400));
    X11ImageWindow window(m_xvfb->displayName(), picture, QPoint(700, 300));
    QVERIFY2(window.isShown(), qPrintable(window.error()));

    ScreenCaptureManager manager(m_xvfb->displayName());
    // A window is described by a CaptureDisplay as well: its id is the window's, and the frame
    // repeats the position and size the window was shown with. The `true` passed to startStream()
    // marks it as a window.
    const CaptureDisplay source{window.windowId(), QString(), QRect(700, 300, 600, 400), false};
    auto started = await(manager.startStream(source, true, 300, true, 30));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), errorText(*started).constData());
    const std::optional<QImage> frame = started->value()->waitNext(5s);
    QVERIFY(frame.has_value());
    QCOMPARE(frame->size(), QSize(300, 200));
    // The first block spans 50…350 × 20…260 of the window: its middle, halved.
    QVERIFY(sameColour(frame->pixel(100, 70), kBlocks[0].colour));
    // (250, 170) is (500, 340) in the window, to the right of and below that block.
    QVERIFY(sameColour(frame->pixel(250, 170), kBackground));
}

void TestScreenCapture::pacesToTheFrameRate()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    auto started = await(manager.startStream(m_screen, false, 640, true, 15));
    QVERIFY(started.has_value() && started->hasValue());
    std::shared_ptr<FrameStream> stream = started->value();
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(1000);
    // Stopping before the timer is read makes the measured time cover the grabbing, so the upper
    // bound is not set too low, and the frame count no longer changes. One second allows 15 + 1
    // frames.
    manager.stopStream();
    const double seconds = timer.elapsed() / 1000.0;
    const auto grabbed = manager.grabbedFrames();
    // Never faster than the rate; a loaded machine may be slower.
    QVERIFY2(grabbed <= std::uint64_t(std::ceil(seconds * 15)) + 1, qPrintable(QString::number(grabbed)));
    QVERIFY2(grabbed >= 3, qPrintable(QString::number(grabbed)));
    // Nobody read: the mailbox kept one frame and replaced the rest.
    const FrameStream::Stats stats = stream->stats();
    QCOMPARE(stats.offered, grabbed);
    // The first frame found the mailbox empty and each later one displaced its predecessor: 16
    // offered would mean 15 replaced.
    QCOMPARE(stats.replaced, grabbed - 1);
}

void TestScreenCapture::endingTheConsumerStopsGrabbing()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    auto started = await(manager.startStream(m_screen, false, 640, true, 60));
    QVERIFY(started.has_value() && started->hasValue());
    std::shared_ptr<FrameStream> stream = started->value();
    // Drops the copy of the stream pointer held in the result, leaving `stream` as the test's own
    // handle.
    started.reset();
    QVERIFY(stream->waitNext(5s).has_value());

    stream->end();
    // The consumer ends the stream, not the manager, so the manager learns of it later and the
    // check has to keep the event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRunning(), 5000);
    const auto grabbed = manager.grabbedFrames();
    // At 60 frames a second, 200 ms would bring about 12 more frames if grabbing went on.
    QTest::qWait(200);
    QCOMPARE(manager.grabbedFrames(), grabbed);
    manager.stopStream(); // idle now: nothing to do
    QVERIFY(!manager.isRunning());
}

void TestScreenCapture::stopEndsTheStream()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    manager.stopStream(); // idle: harmless
    QVERIFY(!manager.isRunning());
    auto started = await(manager.startStream(m_screen, false, 640, true, 60));
    QVERIFY(started.has_value() && started->hasValue());
    std::shared_ptr<FrameStream> stream = started->value();
    manager.stopStream();
    // Unlike after stream->end(), this is checked at once: stopStream() has to be complete when it
    // returns, without another turn of the event loop.
    QVERIFY(!manager.isRunning());
    QVERIFY(stream->isOver());
    // A requested stop is a normal end. lostServerFailsTheStream() covers the end that does carry
    // an error.
    QVERIFY(!stream->error().has_value());
    const auto grabbed = manager.grabbedFrames();
    QTest::qWait(100);
    QCOMPARE(manager.grabbedFrames(), grabbed);
    manager.stopStream();
    QVERIFY(!manager.isRunning());
}

void TestScreenCapture::restartEndsTheOldStream()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    auto first = await(manager.startStream(m_screen, false, 640, true, 60));
    QVERIFY(first.has_value() && first->hasValue());
    // Started without a stop in between; the manager has to end the first stream itself.
    auto second = await(manager.startStream(m_screen, false, 320, true, 60));
    QVERIFY(second.has_value() && second->hasValue());
    QVERIFY(first->value()->isOver());
    QVERIFY(manager.isRunning());
    const std::optional<QImage> frame = second->value()->waitNext(5s);
    QVERIFY(frame.has_value());
    // The two streams ask for different widths, so 320 shows that the frame belongs to the second.
    QCOMPARE(frame->width(), 320);
    manager.stopStream();
}

void TestScreenCapture::stopWhileStartingLeavesNothingRunning()
{
    ScreenCaptureManager manager(m_xvfb->displayName());
    QFuture<Expected<std::shared_ptr<FrameStream>>> starting = manager.startStream(m_screen, false, 640, true, 60);
    // The event loop has not run since startStream(), so the start's continuations queued to this
    // thread are still pending when the stop arrives.
    manager.stopStream();
    // A cancelled start must still finish its future, with an error; otherwise whoever awaits it
    // would hang until a timeout.
    auto result = await(starting);
    QVERIFY(result.has_value());
    QVERIFY(!result->hasValue());
    QVERIFY2(result->error().startsWith(QStringLiteral("Stream failed: ")), errorText(*result).constData());
    QVERIFY(!manager.isRunning());
    QCOMPARE(manager.grabbedFrames(), std::uint64_t(0));
}

void TestScreenCapture::unreachableDisplayIsNotAuthorized_data()
{
    QTest::addColumn<QByteArray>("displayName");
    QTest::newRow("no server on the display") << QByteArray(":65000");
    QTest::newRow("no display at all") << QByteArray();
}

void TestScreenCapture::unreachableDisplayIsNotAuthorized()
{
    QFETCH(QByteArray, displayName);
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    // xcb falls back to DISPLAY when the name is empty, so with the variable set the second row
    // could reach a real screen.
    qunsetenv("DISPLAY");
    const QString expected = QStringLiteral("Screen Recording permission is not granted.");

    ScreenCaptureManager manager(displayName);
    auto started = await(manager.startStream(m_screen, false, 1280, true, 30));
    auto displays = await(manager.availableDisplays());
    // Restored before the checks, because a failed check returns from the function and would leave
    // the environment changed for later tests.
    if (!savedDisplay.isEmpty())
        qputenv("DISPLAY", savedDisplay);

    QVERIFY(started.has_value());
    QVERIFY(!started->hasValue());
    QCOMPARE(started->error(), expected);
    QVERIFY(!manager.isRunning());
    QVERIFY(displays.has_value());
    QVERIFY(!displays->hasValue());
    QCOMPARE(displays->error(), expected);
}

void TestScreenCapture::lostServerFailsTheStream()
{
    XvfbServer doomed;
    QVERIFY2(doomed.isRunning(), qPrintable(doomed.error()));
    ScreenCaptureManager manager(doomed.displayName());
    auto started = await(manager.startStream(m_screen, false, 640, true, 60));
    QVERIFY(started.has_value() && started->hasValue());
    std::shared_ptr<FrameStream> stream = started->value();
    // Waiting for one frame makes sure the server dies under a working stream and not during its
    // start.
    QVERIFY(stream->waitNext(5s).has_value());

    doomed.kill();
    QTRY_VERIFY_WITH_TIMEOUT(stream->isOver(), 5000);
    const std::optional<CaptureError> error = stream->error();
    QVERIFY(error.has_value());
    QCOMPARE(error->kind(), CaptureError::Kind::streamFailed);
    QVERIFY2(error->description().startsWith(QStringLiteral("Stream failed: ")), qPrintable(error->description()));
    QVERIFY(!error->detail().isEmpty());
    // The stream's end and the manager's idle state are awaited separately, since the second may
    // follow the first.
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRunning(), 5000);
}

// The session bus is asked only in a Wayland session: in an X11 session a bus
// that accepts the connection and never answers (or one being auto-launched)
// must not hold back the choice, nor with it the listing of the displays.
void TestScreenCapture::x11SessionNeverWaitsOnTheSessionBus()
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("silent-bus")));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(silent >= 0);
    // A failed check below returns early; the guard closes the socket on that path as well.
    const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that one zero byte from `address{}` remains after the copied path and
    // terminates it.
    QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QCOMPARE(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(silent, 4), 0); // connections wait in the backlog, never answered

    // These settings last for the rest of the process. Qt Test runs slots in declaration order and
    // this one is last, so no other test sees them.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    QFuture<DesktopCaptureSource::Kind> kind = DesktopCaptureSource::kind();
    // A choice that waited for the silent bus to answer would run into this limit.
    QTRY_VERIFY_WITH_TIMEOUT(kind.isFinished(), 5000);
    QCOMPARE(kind.result(), DesktopCaptureSource::Kind::x11);
}

// No GUI application is created, so Qt itself opens no display; the X servers are reached by the
// display names the tests pass on.
QTEST_GUILESS_MAIN(TestScreenCapture)
#include "test_screen_capture.moc"
