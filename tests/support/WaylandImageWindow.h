#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

struct wl_display;

// Shows a picture full-screen on a Wayland compositor, pixel for pixel, for as
// long as the object lives: an xdg-shell toplevel that asks to be full screen and
// draws into shared memory. A thread of its own answers the compositor, so the
// window stays alive while the test waits. Plain libwayland-client: no Qt
// platform plugin is involved.
//
//     WaylandImageWindow window(session.waylandDisplay(), picture);
//     QVERIFY2(window.isShown(), qPrintable(window.error()));
class WaylandImageWindow {
public:
    // `picture` is drawn at the top left of the full-screen surface, over black;
    // a picture of the output's size fills it exactly.
    WaylandImageWindow(const QByteArray &displayName, const QImage &picture);
    ~WaylandImageWindow();
    WaylandImageWindow(const WaylandImageWindow &) = delete;
    WaylandImageWindow &operator=(const WaylandImageWindow &) = delete;

    bool isShown() const { return m_shown; }
    QString error() const { return m_error; }
    // The size the compositor gave the window.
    QSize size() const;

    // Shows another picture (the next frame of an animation); returns at once.
    void show(const QImage &picture);
    // Draws the same picture again. A compositor sends a screen cast a new
    // picture only for a change, and may hold back the first one of a cast until
    // something changes.
    void redraw();

    struct State; // the connection and buffers; shared with the dispatch thread

private:

    void dispatchLoop();

    std::unique_ptr<State> m_state;
    bool m_shown = false;
    QString m_error;
    int m_wakeFd = -1;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};
