/*
 * Computes colours, fonts and label settings from the application's current palette and font,
 * storing nothing between calls. Named colours read the palette afresh, pick or mix a shade and
 * then apply the requested opacity; black alone ignores the palette. Luminance is the shared
 * measure: it decides whether a palette is dark, gives the contrast ratio, and through that steers
 * the search for a readable shade.
 */
#include "widgets/style/AppStyle.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace quorvel::AppStyle {

namespace {

QColor withOpacity(QColor color, double opacity)
{
    // Multiplies the alpha the colour already has, so a half-transparent colour at opacity 0.5
    // ends at a quarter. Opacities outside 0…1 are clamped first.
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

// A status colour: the light-appearance shade, or the brighter dark-appearance
// one on a dark palette, so it keeps its contrast against either window.
QColor status(QColor light, QColor dark, double opacity)
{
    return withOpacity(isDark() ? dark : light, opacity);
}

QPalette appPalette()
{
    // The cast yields null both when no application object exists and when it is a plain
    // QCoreApplication; the palette is asked for only when a GUI application is there.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    // Without a GUI application (pure readers, tools): the light defaults.
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return light;
}

QFont scaled(double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, so 10 points stands in as the base and the
    // factors still give a positive size.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * factor);
    font.setWeight(weight);
    return font;
}

double channel(double c)
{
    c /= 255.0;
    // Undoes the sRGB transfer curve, turning an 8-bit channel into linear light from 0 to 1. Near
    // black the curve is a straight line, hence the two cases.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    // The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

} // namespace

bool isDark(const QPalette &palette)
{
    return luminance(palette.color(QPalette::Window)) < luminance(palette.color(QPalette::WindowText));
}

bool isDark() { return isDark(appPalette()); }

QColor mix(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // At t 0 this gives a, at t 1 it gives b. Blending is done on the stored channel values, not
    // on linear light.
    const auto blend = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor out;
    out.setRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()), blend(a.blueF(), b.blueF()),
                blend(a.alphaF(), b.alphaF()));
    return out;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter. Black against white gives
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor &color, const QColor &against, double ratio)
{
    QColor from = color;
    // Contrast ignores alpha, so the colour is made opaque before it is measured or returned.
    from.setAlpha(255);
    if (contrastRatio(from, against) >= ratio)
        return from;
    // Away from the background: darker on a light one, lighter on a dark one.
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // A colour's contrasts with black and with white multiply to 21, so the better one is at least
    // about 4.58. A ratio of 4.5 can therefore be reached against any background.
    const QColor target = contrastRatio(black, against) >= contrastRatio(white, against) ? black : white;
    double lo = 0.0;
    double hi = 1.0;
    // Bisection for the smallest shift that suffices: lo stays on the failing side and hi on the
    // passing side. Twenty halvings narrow the gap to about a millionth.
    for (int step = 0; step < 20; ++step) {
        const double t = (lo + hi) / 2;
        if (contrastRatio(mix(from, target, t), against) >= ratio)
            hi = t;
        else
            lo = t;
    }
    // Takes hi, not the midpoint, because hi is the end that met the ratio. If no step met it, hi
    // is still 1 and the result is plain black or white.
    QColor out = mix(from, target, hi);
    out.setAlpha(255);
    return out;
}

QColor inkOn(const QColor &fill)
{
    const QColor white(255, 255, 255);
    // When white falls short of 4.5, black exceeds 21 / 4.5, about 4.67, so the fallback is
    // readable too.
    return contrastRatio(white, fill) >= 4.5 ? white : QColor(0, 0, 0);
}

QColor black(double opacity) { return withOpacity(QColor(0, 0, 0), opacity); }
QColor red(double opacity) { return status(QColor(215, 0, 21), QColor(255, 118, 110), opacity); }
QColor orange(double opacity) { return status(QColor(255, 149, 0), QColor(255, 159, 10), opacity); }
QColor green(double opacity) { return status(QColor(52, 199, 89), QColor(48, 209, 88), opacity); }
QColor yellow(double opacity) { return status(QColor(255, 204, 0), QColor(255, 214, 10), opacity); }
QColor blue(double opacity) { return status(QColor(0, 122, 255), QColor(10, 132, 255), opacity); }
QColor purple(double opacity) { return status(QColor(175, 82, 222), QColor(191, 90, 242), opacity); }

QColor gray(double opacity)
{
    // Halfway between window and text: the same weight on either appearance.
    const QPalette palette = appPalette();
    QColor neutral = mix(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.5);
    neutral.setAlpha(255);
    return withOpacity(neutral, opacity);
}

QColor accent(double opacity)
{
    QColor highlight = appPalette().color(QPalette::Highlight);
    highlight.setAlpha(255);
    return withOpacity(highlight, opacity);
}

QColor secondary()
{
    // Text pulled a third of the way toward the window: clearly quieter than
    // primary text, still well above the contrast small text needs.
    const QPalette palette = appPalette();
    // Black text on a white window comes out at about 89 of 255 per channel.
    QColor text = mix(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.35);
    text.setAlpha(255);
    return text;
}

QColor primary()
{
    QColor text = appPalette().color(QPalette::WindowText);
    text.setAlpha(255);
    return text;
}

QFont caption() { return scaled(0.85); }
QFont caption2() { return scaled(0.78); }
QFont subheadline() { return scaled(0.95); }
QFont headline() { return scaled(1.0, QFont::DemiBold); }
QFont title2() { return scaled(1.6, QFont::DemiBold); }
QFont title3() { return scaled(1.3); }

QFont monospacedDigits(const QFont &base)
{
    QFont font = base;
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace quorvel::AppStyle

#include <QLabel>

namespace quorvel::AppStyle {

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default and would render text that looks like rich text as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (color.isValid())
        setTextColor(label, color);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    // Works on a copy and changes one role, so the label's other palette colours stay as they
    // were.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace quorvel::AppStyle
