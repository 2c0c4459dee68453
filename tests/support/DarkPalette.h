#pragma once

#include <QColor>
#include <QPalette>

// A dark desktop's palette, for looking at screens the way users of a dark
// theme see them (set with QApplication::setPalette under the Fusion style).
namespace quorvel::test {

inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(37, 37, 38));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(53, 53, 55));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(90, 160, 255));
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::ToolTipBase, QColor(53, 53, 55));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::BrightText, QColor(255, 80, 80));
    // The frame and bevel roles too: left out, they keep the light palette's
    // values and draw pale borders on the dark window.
    p.setColor(QPalette::Light, QColor(80, 80, 84));
    p.setColor(QPalette::Midlight, QColor(66, 66, 70));
    p.setColor(QPalette::Mid, QColor(45, 45, 48));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

// The palette qt6ct's "darker" colour scheme gives every Qt application (its
// active, inactive and disabled colours, role by role), as users of that
// scheme run the app under the Fusion style.
inline QPalette qt6ctDarkerPalette()
{
    // WindowText, Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base, Window, Shadow,
    // Highlight, HighlightedText, Link, LinkVisited, AlternateBase, NoRole, ToolTipBase, ToolTipText,
    // PlaceholderText: the scheme's own order, which is QPalette::ColorRole's.
    const char *active[] = {"#ffffffff", "#ff424245", "#ff979797", "#ff5e5c5b", "#ff302f2e", "#ff4a4947",
                            "#ffffffff", "#ffffffff", "#ffffffff", "#ff3d3d3d", "#ff222020", "#ffe7e4e0",
                            "#ff12608a", "#fff9f9f9", "#ff0986d3", "#ffa70b06", "#ff5c5b5a", "#ffffffff",
                            "#ff3f3f36", "#ffffffff", "#80ffffff"};
    QPalette p;
    for (int role = 0; role < 21; ++role) {
        if (role == QPalette::NoRole)
            continue;
        const QColor color = QColor::fromString(QLatin1String(active[role]));
        p.setColor(QPalette::Active, QPalette::ColorRole(role), color);
        p.setColor(QPalette::Inactive, QPalette::ColorRole(role), color);
        p.setColor(QPalette::Disabled, QPalette::ColorRole(role), color);
    }
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

} // namespace quorvel::test
