#include "widgets/style/AppStyle.h"

#include <QApplication>

namespace quorvel::AppStyle {

namespace {

QColor withOpacity(int r, int g, int b, double opacity)
{
    QColor color(r, g, b);
    color.setAlphaF(float(opacity));
    return color;
}

QFont scaled(double factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

QColor black(double opacity) { return withOpacity(0, 0, 0, opacity); }
QColor red(double opacity) { return withOpacity(255, 59, 48, opacity); }
QColor gray(double opacity) { return withOpacity(142, 142, 147, opacity); }
QColor orange(double opacity) { return withOpacity(255, 149, 0, opacity); }
QColor accent(double opacity) { return withOpacity(0, 122, 255, opacity); }
QColor blue(double opacity) { return withOpacity(0, 122, 255, opacity); }
QColor purple(double opacity) { return withOpacity(175, 82, 222, opacity); }
QColor secondary() { return withOpacity(60, 60, 67, 0.6); }
QColor primary() { return withOpacity(0, 0, 0, 0.85); }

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
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (color.isValid())
        setTextColor(label, color);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace quorvel::AppStyle
