#pragma once

#include <QMetaType>
#include <QRect>
#include <QString>

#include <cstdint>

namespace quorvel {

// Something that can be captured: a monitor of the X screen, or (for a window
// capture) a top-level window. `frame` is its rectangle in root-window pixels;
// for a window only its size matters.
struct CaptureDisplay {
    std::uint32_t id = 0; // the monitor's name atom, or the window id
    QString name;         // the monitor's output name ("DP-1"), for the display picker
    QRect frame;
    bool primary = false;

    // What the display picker shows: the output name and the size in pixels
    // ("HDMI-1 — 1920 × 1080"); without a name, "Display " and the id. The id,
    // not this text, identifies the display.
    QString title() const
    {
        QString text = name.isEmpty() ? QStringLiteral("Display ") + QString::number(id) : name;
        if (frame.isValid())
            text += QStringLiteral(" — ") + QString::number(frame.width()) + QStringLiteral(" × ")
                + QString::number(frame.height());
        return text;
    }

    friend bool operator==(const CaptureDisplay &, const CaptureDisplay &) = default;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::CaptureDisplay)
