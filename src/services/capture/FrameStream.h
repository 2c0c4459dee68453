#pragma once

#include "services/capture/CaptureError.h"

#include <QImage>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace quorvel {

// The hand-over between a grab thread and the frame loop: a one-frame mailbox.
// A frame that arrives while the previous one is unread replaces it, so a slow
// consumer sees the newest picture and memory stays at one frame whatever the
// capture rate.
//
// Either side may end the stream: the producer with finish() (a stop, or a
// failure that carries its error), the consumer with end() or by dropping its
// last reference; a producer sees either as offer() returning false and stops.
// All members are thread-safe.
class FrameStream {
public:
    struct Stats {
        std::uint64_t offered = 0;  // frames handed in by the producer
        std::uint64_t replaced = 0; // frames overwritten before the consumer took them
        std::uint64_t taken = 0;    // frames the consumer took
    };

    FrameStream() = default;
    FrameStream(const FrameStream &) = delete;
    FrameStream &operator=(const FrameStream &) = delete;

    // Producer side. Returns false once the stream is over (finished or ended);
    // the frame is then dropped.
    bool offer(QImage frame);
    // Ends the stream after the unread frame (if any) has been taken. The first
    // call wins; an error makes the stream end as failed.
    void finish(std::optional<CaptureError> error = std::nullopt);

    // Consumer side. `onEvent` runs on `context`'s thread, queued, when a frame
    // lands in an empty mailbox and when the stream finishes; it replaces an
    // earlier handler. No notice is posted after end() has returned (one posted
    // before may still arrive), so the consumer ends the stream, or sets another
    // handler, before `context` is destroyed.
    void setConsumer(QObject *context, std::function<void()> onEvent);
    // The newest unread frame, if there is one.
    std::optional<QImage> take();
    // Waits up to `timeout` for an unread frame; none when the wait ran out or the
    // stream is over and drained.
    std::optional<QImage> waitNext(std::chrono::milliseconds timeout);
    // Stops the stream from the consumer's side: the producer stops, the unread
    // frame is dropped and the handler is forgotten.
    void end();

    // True once no more frames will come (finished by the producer or ended by the
    // consumer); an unread frame may still wait when the producer finished.
    bool isOver() const;
    // True when the consumer ended the stream.
    bool isEnded() const;
    // The failure the producer finished with, if any.
    std::optional<CaptureError> error() const;
    bool hasUnreadFrame() const;
    Stats stats() const;

private:
    void notifyLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QImage> m_unread;
    bool m_finished = false;
    bool m_ended = false;
    std::optional<CaptureError> m_error;
    QObject *m_context = nullptr;
    std::function<void()> m_onEvent;
    Stats m_stats;
};

} // namespace quorvel
