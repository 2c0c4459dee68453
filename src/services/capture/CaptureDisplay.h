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

    friend bool operator==(const CaptureDisplay &, const CaptureDisplay &) = default;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::CaptureDisplay)
