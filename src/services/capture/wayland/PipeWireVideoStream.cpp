/*
 * Plays a PipeWire screen-cast node and turns its buffers into images that a timer feeds to the
 * frame stream. connect() sets everything up under the loop's lock and asks the registry for the
 * node's serial; once that is answered, connectStream() connects, formatChanged() records the
 * agreed layout, process() converts the newest buffer into m_latest and tick() offers that image
 * at each interval. Fatal errors in these callbacks meet in end(), which silences the stream but
 * leaves PipeWire's objects standing. stop() takes those down later, on the owner's side.
 */
#include "services/capture/wayland/PipeWireVideoStream.h"

#include "services/capture/ScreenCaptureManager.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace quorvel {

namespace {

void initPipeWire()
{
    // Streams may be opened from several threads; call_once makes the others wait until the
    // library is ready.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

timespec toTimespec(std::chrono::nanoseconds duration)
{
    // Whole seconds are split off because tv_nsec must stay below one billion: 1.5 s becomes {1,
    // 500000000}, and 33333333 ns becomes {0, 33333333}.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return timespec{time_t(seconds.count()), long((duration - seconds).count())};
}

// The four 8-bit RGB layouts, as QImage reads them; alpha is ignored (a screen
// has none that matters).
std::optional<QImage::Format> imageFormat(std::uint32_t spaFormat)
{
    switch (spaFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        return QImage::Format_RGB32; // bytes B, G, R, x: 0xxxRRGGBB in memory order on little-endian
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        // Unlike RGB32, this format is defined by byte order, so it matches on machines of either
        // endianness.
        return QImage::Format_RGBX8888;
    default:
        return std::nullopt;
    }
}

} // namespace

// PipeWire keeps pointers to the hooks and event tables instead of copying them, so they must stay
// at one address until the listeners are gone. Living on the heap behind m_hooks gives them that.
struct PipeWireVideoStream::Hooks {
    spa_hook core{};
    spa_hook registry{};
    spa_hook stream{};
    pw_core_events coreEvents{};
    pw_registry_events registryEvents{};
    pw_stream_events streamEvents{};
    pw_registry *registryProxy = nullptr;
    // No request has been sent yet; done() compares against this number.
    int syncSeq = -1;
    std::uint32_t nodeId = 0;
    // Stays empty when the registry does not tell a serial; connectStream() then falls back to the
    // node id.
    QByteArray nodeSerial;
    std::vector<std::uint8_t> formatPod; // the EnumFormat parameter, built at connect
};

// Plain functions for PipeWire's C tables. `data` is the stream object that was passed when the
// listener or timer was added.
struct PipeWireVideoStream::Callbacks {
    static void stateChanged(void *data, pw_stream_state old, pw_stream_state state, const char *error)
    {
        // The unconnected state counts as a disconnect only when the stream comes from another
        // state, since it is also the state a stream begins in.
        static_cast<PipeWireVideoStream *>(data)->stateChanged(
            state == PW_STREAM_STATE_STREAMING, state == PW_STREAM_STATE_ERROR,
            state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED, error);
    }
    static void paramChanged(void *data, std::uint32_t id, const spa_pod *param)
    {
        // A null parameter means the format was cleared, which leaves nothing to parse.
        if (id == SPA_PARAM_Format && param)
            static_cast<PipeWireVideoStream *>(data)->formatChanged(param);
    }
    static void process(void *data) { static_cast<PipeWireVideoStream *>(data)->process(); }
    static void coreError(void *data, std::uint32_t id, int, int res, const char *message)
    {
        // Errors about other objects (a bad parameter) also come here; only the
        // core's own means the connection is gone.
        if (id != PW_ID_CORE)
            return;
        // The message may be null; the text for the error code stands in for it then.
        static_cast<PipeWireVideoStream *>(data)->end(CaptureError::streamFailed(
            QStringLiteral("the connection to PipeWire broke (%1)")
                .arg(message ? QString::fromUtf8(message) : QString::fromUtf8(spa_strerror(res)))));
    }
    static void timer(void *data, std::uint64_t) { static_cast<PipeWireVideoStream *>(data)->tick(); }
    static void global(void *data, std::uint32_t id, std::uint32_t, const char *type, std::uint32_t,
                       const spa_dict *props)
    {
        auto *self = static_cast<PipeWireVideoStream *>(data);
        // The registry announces every object the connection may see. The id alone is not enough:
        // the object must also be a node and bring properties to look the serial up in.
        if (id != self->m_hooks->nodeId || !type || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props)
            return;
        if (const char *serial = spa_dict_lookup(props, PW_KEY_OBJECT_SERIAL))
            self->m_hooks->nodeSerial = serial;
    }
    static void globalRemove(void *data, std::uint32_t id)
    {
        // The portal's node is gone (its back-end quit or ended the cast): no
        // picture will come again.
        auto *self = static_cast<PipeWireVideoStream *>(data);
        if (id == self->m_hooks->nodeId)
            self->end(CaptureError::streamFailed(QStringLiteral("the screen cast's source went away")));
    }
    static void done(void *data, std::uint32_t id, int seq)
    {
        // The server answers in order, so the reply to our own sync arrives after the objects that
        // existed when the registry was requested. By now nodeSerial is filled in if the node has
        // one.
        auto *self = static_cast<PipeWireVideoStream *>(data);
        if (id == PW_ID_CORE && seq == self->m_hooks->syncSeq)
            self->connectStream();
    }
};

PipeWireVideoStream::PipeWireVideoStream(Settings settings, std::weak_ptr<FrameStream> frames)
    : m_settings(settings), m_frames(std::move(frames)), m_hooks(std::make_unique<Hooks>())
{
    // Started here so that a future taken before the outcome is known counts as running.
    m_ready.start();
}

Expected<std::unique_ptr<PipeWireVideoStream>> PipeWireVideoStream::connect(int remoteFd, std::uint32_t nodeId,
                                                                            Settings settings,
                                                                            std::weak_ptr<FrameStream> frames)
{
    initPipeWire();
    // Only for returns before PipeWire takes the descriptor over, because it also closes it. The
    // later returns build their Error directly: a second close could hit an unrelated descriptor
    // that had been given the same number.
    const auto failure = [remoteFd](const QString &detail) {
        if (remoteFd >= 0)
            ::close(remoteFd);
        return Error{CaptureError::streamFailed(detail).description()};
    };
    if (remoteFd < 0)
        return failure(QStringLiteral("the desktop portal gave no PipeWire connection"));
    if (settings.targetWidth <= 0)
        return failure(QStringLiteral("the output width must be positive, not %1").arg(settings.targetWidth));

    // The constructor is private, which rules out make_unique. From here on an early return
    // destroys the half-built object, and the destructor copes with whichever members are still
    // null.
    std::unique_ptr<PipeWireVideoStream> self(new PipeWireVideoStream(settings, std::move(frames)));
    self->m_loop = pw_thread_loop_new("quorvel-screencast", nullptr);
    if (!self->m_loop)
        return failure(QStringLiteral("PipeWire's thread could not be made"));
    self->m_context = pw_context_new(pw_thread_loop_get_loop(self->m_loop), nullptr, 0);
    if (!self->m_context)
        return failure(QStringLiteral("PipeWire could not be set up"));
    if (pw_thread_loop_start(self->m_loop) < 0)
        return failure(QStringLiteral("PipeWire's thread could not be started"));

    // PipeWire's thread already runs, and its callbacks hold this lock. Keeping it to the end of
    // the setup means no callback sees a half-filled hook, a missing nodeId or an old syncSeq.
    pw_thread_loop_lock(self->m_loop);
    PipeWireVideoStream *s = self.get();
    // From here on PipeWire owns the descriptor and closes it.
    s->m_core = pw_context_connect_fd(s->m_context, remoteFd, nullptr, 0);
    if (!s->m_core) {
        // Unlock before each return: destroying the object calls stop(), which joins PipeWire's
        // thread, and the join could hang while this thread still held the lock.
        pw_thread_loop_unlock(s->m_loop);
        return Error{CaptureError::streamFailed(QStringLiteral("PipeWire refused the portal's connection")).description()};
    }
    s->m_hooks->coreEvents.version = PW_VERSION_CORE_EVENTS;
    s->m_hooks->coreEvents.error = &Callbacks::coreError;
    s->m_hooks->coreEvents.done = &Callbacks::done;
    pw_core_add_listener(s->m_core, &s->m_hooks->core, &s->m_hooks->coreEvents, s);

    s->m_stream = pw_stream_new(s->m_core, "Quorvel screen capture",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!s->m_stream) {
        pw_thread_loop_unlock(s->m_loop);
        return Error{CaptureError::streamFailed(QStringLiteral("PipeWire could not make a stream")).description()};
    }
    s->m_hooks->streamEvents.version = PW_VERSION_STREAM_EVENTS;
    s->m_hooks->streamEvents.state_changed = &Callbacks::stateChanged;
    s->m_hooks->streamEvents.param_changed = &Callbacks::paramChanged;
    s->m_hooks->streamEvents.process = &Callbacks::process;
    pw_stream_add_listener(s->m_stream, &s->m_hooks->stream, &s->m_hooks->streamEvents, s);

    // Any picture size; the compositor paces itself to at most our frame rate.
    const double interval = std::chrono::duration<double>(settings.frameInterval).count();
    // The rate is given in thousandths of a frame per second so that odd rates survive: an
    // interval of 1/30 s gives 30000, sent as 30000/1000. An interval of zero or less falls back
    // to 60 frames per second.
    const std::uint32_t millirate = interval > 0 ? std::uint32_t(std::lround(1000.0 / interval)) : 60000;
    spa_rectangle defaultSize{1920, 1080};
    spa_rectangle minSize{1, 1};
    spa_rectangle maxSize{16384, 16384};
    // A frame rate of 0/1 stands for a variable rate; the real limit is the maximum rate that
    // follows.
    spa_fraction variableRate{0, 1};
    spa_fraction maxRate{millirate, 1000};
    spa_fraction minRate{1, 1};
    // Kept in the hooks, not on the stack, because connectStream() reads it later, after this
    // function has normally returned.
    s->m_hooks->formatPod.resize(1024);
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(s->m_hooks->formatPod.data(), std::uint32_t(s->m_hooks->formatPod.size()));
    // The format choice counts five values for four formats, as the first is the preferred one and
    // is then listed again among the alternatives. A null result means the description could not
    // be built.
    if (!spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variableRate), SPA_FORMAT_VIDEO_maxFramerate,
            SPA_POD_CHOICE_RANGE_Fraction(&maxRate, &minRate, &maxRate))) {
        pw_thread_loop_unlock(s->m_loop);
        return Error{CaptureError::streamFailed(QStringLiteral("the stream's format could not be described")).description()};
    }

    // The stream names its target by serial: node ids are handed out again at
    // once, a serial never. The registry tells the serial (and later that the
    // node is gone); the stream connects once the registry has been read.
    s->m_hooks->nodeId = nodeId;
    // nodeId is set before this request because global() and globalRemove() match against it.
    s->m_hooks->registryProxy = pw_core_get_registry(s->m_core, PW_VERSION_REGISTRY, 0);
    s->m_hooks->registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    s->m_hooks->registryEvents.global = &Callbacks::global;
    s->m_hooks->registryEvents.global_remove = &Callbacks::globalRemove;
    pw_registry_add_listener(s->m_hooks->registryProxy, &s->m_hooks->registry, &s->m_hooks->registryEvents, s);
    // Sent after the registry request, so its reply marks the end of the initial listing and sets
    // off connectStream().
    s->m_hooks->syncSeq = pw_core_sync(s->m_core, PW_ID_CORE, 0);

    // tick() compares against this time, so a late start is noticed at the first timer run after
    // the deadline, up to about one interval late.
    s->m_deadline = std::chrono::steady_clock::now() + settings.startDeadline;
    s->m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(s->m_loop), &Callbacks::timer, s);
    timespec period = toTimespec(settings.frameInterval);
    // The times are relative: the first run comes one interval from now, and the rest follow at
    // the same distance.
    pw_loop_update_timer(pw_thread_loop_get_loop(s->m_loop), s->m_timer, &period, &period, false);
    pw_thread_loop_unlock(s->m_loop);
    // The stream is not connected yet. What goes wrong from here on reaches the caller through
    // ready() and the end handler.
    return self;
}

void PipeWireVideoStream::connectStream()
{
    // The node may have vanished or the connection broken before the registry's answer came; end()
    // has then already reported it.
    if (m_stopping || !m_stream)
        return;
    std::uint32_t target = m_hooks->nodeId;
    // With a serial, the target property picks the node and the id argument must be left open.
    // Without one, the node id is the only name there is.
    if (!m_hooks->nodeSerial.isEmpty()) {
        const spa_dict_item item = SPA_DICT_ITEM_INIT(PW_KEY_TARGET_OBJECT, m_hooks->nodeSerial.constData());
        const spa_dict dict = SPA_DICT_INIT(&item, 1);
        pw_stream_update_properties(m_stream, &dict);
        target = PW_ID_ANY;
    }
    const spa_pod *params[] = {reinterpret_cast<const spa_pod *>(m_hooks->formatPod.data())};
    const int connected = pw_stream_connect(
        m_stream, PW_DIRECTION_INPUT, target,
        // Never let the session manager hand us another source (a camera) once
        // the cast's node is gone.
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_DONT_RECONNECT),
        params, 1);
    if (connected < 0) {
        // connect() can no longer return this error, so end() passes it to ready() and the frame
        // stream.
        end(CaptureError::streamFailed(QStringLiteral("PipeWire could not connect to the screen cast (%1)")
                                           .arg(QString::fromUtf8(spa_strerror(connected)))));
    }
}

PipeWireVideoStream::~PipeWireVideoStream()
{
    // stop() joins the thread first, so nothing runs on the context or loop when they are freed.
    // The context goes before the loop it was made on.
    stop();
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop)
        pw_thread_loop_destroy(m_loop);
}

void PipeWireVideoStream::stop()
{
    // Cancelled first, so that neither the teardown nor the m_ended.end() below posts the owner's
    // handler.
    m_ended.cancel();
    if (m_loop) {
        pw_thread_loop_lock(m_loop);
        // Set before the teardown: disconnecting the stream can report a state change, and end()
        // must then return at once instead of treating it as a failure.
        m_stopping = true;
        if (m_timer) {
            pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
            m_timer = nullptr;
        }
        // The stream and the registry proxy live on the core's connection, so they go before it.
        // Each pointer is nulled, so a second call, such as the destructor's after an explicit
        // stop(), finds nothing left to destroy.
        if (m_stream) {
            pw_stream_disconnect(m_stream);
            pw_stream_destroy(m_stream);
            m_stream = nullptr;
        }
        if (m_hooks->registryProxy) {
            spa_hook_remove(&m_hooks->registry);
            pw_proxy_destroy(reinterpret_cast<pw_proxy *>(m_hooks->registryProxy));
            m_hooks->registryProxy = nullptr;
        }
        if (m_core) {
            pw_core_disconnect(m_core);
            m_core = nullptr;
        }
        // Released before the join, because PipeWire's thread needs the lock to finish its loop.
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
    }
    // The thread has been joined, so no callback can offer a frame after this.
    if (auto frames = m_frames.lock())
        frames->finish();
    // Has no effect when the stream had started or failed before; it matters to a caller still
    // waiting on ready().
    resolveReady(Error{CaptureError::streamFailed(QStringLiteral("the capture was stopped")).description()});
    // The handler is already forgotten, so this only makes hasEnded() true.
    m_ended.end();
}

void PipeWireVideoStream::resolveReady(Expected<void> result)
{
    // The first outcome wins, as a promise takes one result here: an error after a successful
    // start leaves ready() successful. A plain flag is enough, since callers are on PipeWire's
    // thread or in stop() after the join.
    if (m_readyResolved)
        return;
    m_readyResolved = true;
    m_ready.addResult(std::move(result));
    m_ready.finish();
}

void PipeWireVideoStream::end(std::optional<CaptureError> error)
{
    // On PipeWire's thread only, so two ends never race.
    if (m_stopping || m_ended.hasEnded())
        return;
    // Quiets tick() and connectStream(). PipeWire's objects are left alone because this may be
    // running inside one of their callbacks; stop() destroys them.
    m_stopping = true;
    if (m_timer) {
        // Zero times disarm the timer without destroying it, which matters when tick(), its own
        // callback, is the caller.
        timespec never{0, 0};
        pw_loop_update_timer(pw_thread_loop_get_loop(m_loop), m_timer, &never, &never, false);
    }
    // No error means the consumer ended the stream, which is an ordinary finish.
    if (auto frames = m_frames.lock())
        frames->finish(error);
    resolveReady(Error{(error ? *error : CaptureError::streamFailed(QStringLiteral("the capture was stopped")))
                           .description()});
    // Comes last, so the frame stream is finished and ready() resolved before the owner's handler
    // can run.
    m_ended.end();
}

void PipeWireVideoStream::stateChanged(bool streaming, bool failed, bool disconnected, const char *error)
{
    // The stream may reach this state more than once, for example after a pause; resolveReady()
    // ignores the repeats. States not handled here, such as connecting or paused, need no action.
    if (streaming) {
        // Format agreed and the compositor's node running: the cast has started.
        // Its first picture may still wait for a change on the screen.
        resolveReady(Expected<void>());
    } else if (failed) {
        end(CaptureError::streamFailed(error && *error ? QStringLiteral("PipeWire: %1").arg(QString::fromUtf8(error))
                                                       : QStringLiteral("the PipeWire stream failed")));
    } else if (disconnected) {
        end(CaptureError::streamFailed(QStringLiteral("the screen cast's PipeWire stream was disconnected")));
    }
}

void PipeWireVideoStream::formatChanged(const spa_pod *param)
{
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubtype = 0;
    spa_video_info_raw info{};
    // The checks run in order: the raw video fields are parsed only once the media type is known
    // to be raw video, and the last check keeps out layouts that convert() could not read.
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0 ||
        !imageFormat(info.format)) {
        end(CaptureError::streamFailed(QStringLiteral("the screen cast offers no picture format Quorvel reads")));
        return;
    }
    // process() reads these two for each buffer, so a format agreed anew, say after a resize,
    // applies to the pictures that follow.
    m_spaFormat = info.format;
    m_pictureSize = QSize(int(info.size.width), int(info.size.height));

    // Plain memory only: a DMA-BUF would need the GPU to read it back.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[3];
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    // The header lets process() drop pictures marked as corrupted, and the crop region below tells
    // which part of the buffer holds the picture. Metadata that was not asked for would not be
    // found there.
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    pw_stream_update_params(m_stream, params, 3);
}

void PipeWireVideoStream::process()
{
    // Only the newest picture matters; older ones go straight back.
    pw_buffer *newest = nullptr;
    // Emptying the queue also keeps buffers moving: the compositor can fill only those that were
    // given back.
    while (pw_buffer *next = pw_stream_dequeue_buffer(m_stream)) {
        if (newest)
            pw_stream_queue_buffer(m_stream, newest);
        newest = next;
    }
    if (!newest)
        return;
    QImage image;
    spa_buffer *buffer = newest->buffer;
    // The header is optional; a buffer without one is taken as intact.
    const auto *header =
        static_cast<const spa_meta_header *>(spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    const bool corrupted = header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED);
    // An empty chunk carries no pixels, and either the header or the chunk may mark the data as
    // corrupted. Such a buffer skips the conversion but is still given back below.
    if (!corrupted && buffer->n_datas > 0 && buffer->datas[0].data && buffer->datas[0].chunk &&
        buffer->datas[0].chunk->size > 0 && !(buffer->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
        const spa_data &plane = buffer->datas[0];
        const std::uint64_t offset = plane.chunk->offset;
        Picture picture;
        picture.bits = static_cast<const uchar *>(plane.data) + offset;
        picture.size = m_pictureSize;
        // Without a positive stride the rows are taken as packed, four bytes a pixel.
        picture.stride = plane.chunk->stride > 0 ? plane.chunk->stride : qsizetype(m_pictureSize.width()) * 4;
        picture.spaFormat = m_spaFormat;
        const auto *crop = static_cast<const spa_meta_region *>(
            spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
        if (crop && spa_meta_region_is_valid(crop)) {
            picture.crop = QRect(crop->region.position.x, crop->region.position.y, int(crop->region.size.width),
                                 int(crop->region.size.height));
        }
        // The picture must lie inside the buffer, whatever the numbers claim.
        const std::uint64_t needed = std::uint64_t(picture.stride) * std::uint64_t(std::max(0, m_pictureSize.height() - 1)) +
                                     std::uint64_t(std::max(0, m_pictureSize.width())) * 4;
        // The last row needs only its pixels, not a full stride: 1920x1080 with a stride of 8192
        // needs 8192 * 1079 + 7680 = 8846848 bytes after the offset. A stride shorter than a row
        // would make rows overlap, so that is refused too.
        if (picture.stride >= qsizetype(m_pictureSize.width()) * 4 && offset + needed <= plane.maxsize)
            image = convert(picture, m_settings.targetWidth);
    }
    // Given back on every path, and only after convert(), which reads the buffer's memory. The
    // image it returns no longer depends on that memory.
    pw_stream_queue_buffer(m_stream, newest);
    // A picture that could not be used leaves m_latest alone, so the timer goes on offering the
    // last good one.
    if (image.isNull())
        return;
    const bool first = m_latest.isNull();
    m_latest = std::move(image);
    ++m_received;
    if (first)
        offerLatest(); // no need to wait a whole interval for it
}

void PipeWireVideoStream::tick()
{
    if (m_stopping)
        return;
    // Until the start is settled the timer only watches the deadline; afterwards the same timer
    // paces the frames.
    if (!m_readyResolved) {
        if (std::chrono::steady_clock::now() >= m_deadline) {
            end(CaptureError::streamFailed(
                QStringLiteral("the screen cast did not start within %1 s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_settings.startDeadline).count())));
        }
        return;
    }
    offerLatest();
}

void PipeWireVideoStream::offerLatest()
{
    if (m_latest.isNull())
        return;
    // The local owner keeps the frame stream alive through the offer, even if the consumer lets go
    // of it meanwhile.
    const std::shared_ptr<FrameStream> frames = m_frames.lock();
    if (!frames || !frames->offer(m_latest)) {
        end(std::nullopt); // the consumer is gone or ended the stream
        return;
    }
    // Repeats count too, so this can pass m_received: one picture on a still screen at 30 frames
    // per second gives about 60 offers in two seconds.
    ++m_offered;
}

QImage PipeWireVideoStream::convert(const Picture &picture, int targetWidth)
{
    const std::optional<QImage::Format> format = imageFormat(picture.spaFormat);
    // Checked here as well as in process(), because this function is public and takes its numbers
    // from any caller.
    if (!format || !picture.bits || picture.size.isEmpty() || targetWidth <= 0 ||
        picture.stride < qsizetype(picture.size.width()) * 4)
        return QImage();
    // Wraps the caller's pixels without copying them, so picture.bits must stay valid until this
    // function returns.
    const QImage whole(picture.bits, picture.size.width(), picture.size.height(), picture.stride, *format);
    QRect area(QPoint(0, 0), picture.size);
    // Clipped to the picture: in one 1920 wide, a crop 400 wide starting at x = 1800 keeps 120
    // columns. A crop wholly outside leaves nothing and gives a null image.
    if (!picture.crop.isEmpty())
        area = area.intersected(picture.crop);
    if (area.isEmpty())
        return QImage();
    // The height follows the cropped area, so the part left out does not distort the aspect ratio.
    const QSize output(targetWidth, ScreenCaptureManager::outputHeight(QSizeF(area.size()), targetWidth));
    if (ScreenCaptureManager::outputSizeError(output))
        return QImage();
    // copy() detaches from PipeWire's memory, which goes back to the compositor.
    QImage image = area == whole.rect() ? whole : whole.copy(area);
    if (image.size() != output)
        image = image.scaled(output, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    // A BGRx picture that already has the output size passes the crop, scaling and conversion
    // untouched and still points at the caller's memory. Comparing the addresses catches this case
    // and spares the others a second copy.
    if (image.constBits() == picture.bits)
        image = image.copy();
    return image;
}

} // namespace quorvel
