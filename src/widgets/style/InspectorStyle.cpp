/*
 * Adds the inspector's colours, its filled buttons and its remembered collapse flags on top of
 * AppStyle and QSettings. A button's tint is first deepened for white text, then written into a
 * style sheet, while the flags are read from and written to the settings under the caller's key.
 */
#include "widgets/style/InspectorStyle.h"

#include "widgets/style/AppStyle.h"

#include <QAbstractButton>
#include <QSettings>

namespace quorvel::InspectorStyle {

QColor green(double opacity) { return AppStyle::green(opacity); }
QColor yellow(double opacity) { return AppStyle::yellow(opacity); }

QColor prominentFill(const QColor &tint)
{
    // Measured against white because the label is white; a tint that already reaches 4.5 keeps its
    // shade.
    return AppStyle::withContrast(tint, QColor(255, 255, 255), 4.5);
}

void makeProminent(QAbstractButton *button, const QColor &tint)
{
    const QColor fill = prominentFill(tint);
    // A factor of 120 divides the brightness by 1.2, so the pressed state is darker still and
    // keeps the white text readable.
    const QColor pressed = fill.darker(120);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: 4px 12px; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:focus { border: 1px solid palette(highlight); }")
                              .arg(fill.name(), pressed.name()));
    button->setProperty("tint", tint);
}

bool advancedCollapsed(const QString &key)
{
    // Reader and writer must name the same organisation and application, or a saved flag would not
    // be found again.
    return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).value(key, true).toBool();
}

void setAdvancedCollapsed(const QString &key, bool collapsed)
{
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).setValue(key, collapsed);
}

} // namespace quorvel::InspectorStyle
