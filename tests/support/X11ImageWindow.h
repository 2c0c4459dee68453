#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

// Shows a picture on an X display, pixel for pixel, in a borderless window that
// no window manager moves (override-redirect), for as long as the object lives.
// Uses plain XCB, so a test needs no Qt platform plugin on that display. Expects a
// 24-bit TrueColor screen, as XvfbServer makes.
//
//     X11ImageWindow window(xvfb.displayName(), tableImage, QPoint(100, 50));
//     QVERIFY2(window.isShown(), qPrintable(window.error()));
class X11ImageWindow {
public:
    X11ImageWindow(const QByteArray &displayName, const QImage &image, const QPoint &position)
    {
        m_connection = xcb_connect(displayName.constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            m_error = QStringLiteral("cannot connect to %1").arg(QString::fromLatin1(displayName));
            return;
        }
        const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        if (pixels.isNull()) {
            m_error = QStringLiteral("the image is empty");
            return;
        }
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(position.x()),
                          int16_t(position.y()), uint16_t(pixels.width()), uint16_t(pixels.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, m_window, 0, nullptr);
        // Strips keep every request well under the server's request size limit.
        const int rowBytes = int(pixels.bytesPerLine());
        const int rowsPerStrip = std::max(1, (192 * 1024) / rowBytes);
        for (int y = 0; y < pixels.height(); y += rowsPerStrip) {
            const int rows = std::min(rowsPerStrip, pixels.height() - y);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, gc, uint16_t(pixels.width()),
                          uint16_t(rows), 0, int16_t(y), 0, screen->root_depth, uint32_t(rows * rowBytes),
                          pixels.constScanLine(y));
        }
        xcb_free_gc(m_connection, gc);
        // A round trip: once it returns, the server has drawn everything above.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (xcb_connection_has_error(m_connection))
            m_error = QStringLiteral("the X server closed the connection while drawing");
        else
            m_shown = true;
    }

    ~X11ImageWindow()
    {
        if (m_connection)
            xcb_disconnect(m_connection); // the server destroys the window with it
    }
    X11ImageWindow(const X11ImageWindow &) = delete;
    X11ImageWindow &operator=(const X11ImageWindow &) = delete;

    bool isShown() const { return m_shown; }
    QString error() const { return m_error; }
    xcb_window_t windowId() const { return m_window; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_shown = false;
    QString m_error;
};
