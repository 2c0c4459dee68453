#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureError.h"
#include "services/capture/FrameStream.h"
#include "services/capture/wayland/EndNotice.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QRect>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_source;
struct spa_pod;

namespace quorvel {

// The picture of one screen cast: a PipeWire video stream over the connection
// the desktop portal opened, on PipeWire's own thread. Each picture the
// compositor sends is turned into a 32-bit RGB image of the output width (the
// height keeps the picture's aspect ratio); a timer offers the newest one to the
// frame stream at the frame rate. A compositor sends a picture only when the
// screen changed, so on a still screen the timer offers the last one again, and
// the consumer sees the same steady rate as from X11.
//
// The stream ends on its own when PipeWire reports an error, the portal's node
// goes away, or the consumer ends the frame stream; a failure finishes the frame
// stream with "Stream failed: …".
class PipeWireVideoStream {
public:
    struct Settings {
        int targetWidth = 0;
        std::chrono::nanoseconds frameInterval{};
        // How long the stream may take to start before the start counts as failed.
        std::chrono::milliseconds startDeadline{15000};
    };
    struct Stats {
        std::uint64_t received = 0; // pictures PipeWire delivered and we converted
        std::uint64_t offered = 0;  // frames the frame stream accepted
    };
    // One picture as PipeWire hands it over, for the conversion.
    struct Picture {
        const uchar *bits = nullptr;
        QSize size;
        qsizetype stride = 0;
        std::uint32_t spaFormat = 0; // spa_video_format
        QRect crop;                  // empty: the whole picture
    };

    // Takes the PipeWire connection `remoteFd` (owned from here on, closed in any
    // case) and plays node `nodeId` into `frames`. Fails when PipeWire cannot be
    // set up; otherwise ready() tells whether the stream runs.
    static Expected<std::unique_ptr<PipeWireVideoStream>> connect(int remoteFd, std::uint32_t nodeId, Settings settings,
                                                                  std::weak_ptr<FrameStream> frames);
    // Stops.
    ~PipeWireVideoStream();
    PipeWireVideoStream(const PipeWireVideoStream &) = delete;
    PipeWireVideoStream &operator=(const PipeWireVideoStream &) = delete;

    // Finishes once the stream runs, or with the reason it does not (an error,
    // the deadline, a stop).
    QFuture<Expected<void>> ready() { return m_ready.future(); }
    // Ends the stream and waits for PipeWire's thread; the frame stream is
    // finished. Never call it from a callback of the stream itself.
    void stop();
    // `onEnded` runs queued on `context` once the stream has ended on its own; at
    // once (queued) when it already has. Cleared by stop().
    void setEndHandler(QObject *context, std::function<void()> onEnded)
    {
        m_ended.setHandler(context, std::move(onEnded));
    }
    bool hasEnded() const { return m_ended.hasEnded(); }
    Stats stats() const { return {m_received.load(), m_offered.load()}; }

    // A picture turned into an independent RGB32 image `targetWidth` wide; a null
    // image when the format is not one of the four 8-bit RGB layouts or the
    // numbers do not describe a picture.
    static QImage convert(const Picture &picture, int targetWidth);

private:
    explicit PipeWireVideoStream(Settings settings, std::weak_ptr<FrameStream> frames);

    // PipeWire's callbacks, on its thread.
    struct Callbacks;
    friend struct Callbacks;
    void stateChanged(bool streaming, bool failed, bool disconnected, const char *error);
    void formatChanged(const ::spa_pod *param);
    void process();
    void connectStream();
    void tick();

    void offerLatest();
    void end(std::optional<CaptureError> error);
    void resolveReady(Expected<void> result);

    Settings m_settings;
    std::weak_ptr<FrameStream> m_frames;
    QPromise<Expected<void>> m_ready;
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_offered{0};

    pw_thread_loop *m_loop = nullptr;
    pw_context *m_context = nullptr;
    pw_core *m_core = nullptr;
    pw_stream *m_stream = nullptr;
    spa_source *m_timer = nullptr;
    struct Hooks;
    std::unique_ptr<Hooks> m_hooks;

    // PipeWire's thread only (or under its lock).
    std::uint32_t m_spaFormat = 0;
    QSize m_pictureSize;
    QImage m_latest;
    bool m_readyResolved = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_deadline;

    EndNotice m_ended;
};

} // namespace quorvel
