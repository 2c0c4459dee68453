#include "screen/inspector/RectToggle.h"

#include "widgets/style/SymbolGlyph.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/AppStyle.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kPadX = 10;
constexpr int kPadY = 8;
constexpr int kSpacing = 8;
constexpr int kIcon = 16;
constexpr int kDot = 8;
constexpr int kMinHeight = 34;

QFont titleFont()
{
    QFont font = AppStyle::subheadline();
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

RectToggle::RectToggle(const QString &title, const QString &systemImage, const std::optional<QString> &help,
                       QWidget *parent)
    : QAbstractButton(parent), m_systemImage(systemImage)
{
    setText(title);
    setCheckable(true);
    setToolTip(help.value_or(title));
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("Off"));
    setFont(titleFont());
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { emit isOnChangeRequested(!isOn()); });
}

void RectToggle::setOn(bool on)
{
    setChecked(on);
    setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

void RectToggle::nextCheckState()
{
    // The owner decides: a click only asks for the flip.
}

QString RectToggle::shownSymbol() const
{
    return isOn() ? m_systemImage + QStringLiteral(".fill") : m_systemImage;
}

QColor RectToggle::fillColor(bool on, bool dark)
{
    if (on)
        return AppStyle::accent(dark ? 0.35 : 0.2);
    return AppStyle::gray(dark ? 0.12 : 0.08);
}

QColor RectToggle::outlineColor(bool hovered)
{
    return hovered ? AppStyle::accent(0.45) : AppStyle::gray(0.15);
}

double RectToggle::outlineWidth(bool hovered)
{
    return hovered ? 1.5 : 1.0;
}

bool RectToggle::isDarkAppearance() const
{
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QSize RectToggle::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {kPadX + kIcon + kSpacing + metrics.horizontalAdvance(text()) + kSpacing + kDot + kPadX,
            std::max(kMinHeight, kPadY * 2 + std::max(kIcon, metrics.height()))};
}

QSize RectToggle::minimumSizeHint() const
{
    // The title may shrink to 0.85 of its size, then it is cut.
    const QFontMetrics metrics(font());
    return {kPadX + kIcon + kSpacing + int(metrics.horizontalAdvance(text()) * 0.5) + kSpacing + kDot + kPadX,
            sizeHint().height()};
}

void RectToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = outlineWidth(m_hovered);
    const QRectF bounds = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, fillColor(isOn(), isDarkAppearance()));
    painter.setPen(QPen(hasFocus() ? AppStyle::accent(0.8) : outlineColor(m_hovered), stroke));
    painter.drawPath(shape);

    const QColor ink = palette().color(QPalette::WindowText);
    const double mid = height() / 2.0;
    double x = kPadX;
    SymbolGlyph::paint(painter, QRectF(x, mid - kIcon / 2.0, kIcon, kIcon), shownSymbol(), ink);
    x += kIcon + kSpacing;
    const double dotX = width() - kPadX - kDot;
    const double textWidth = std::max(0.0, dotX - kSpacing - x);
    QFont f = font();
    QFontMetrics metrics(f);
    if (metrics.horizontalAdvance(text()) > textWidth) {
        f.setPointSizeF(f.pointSizeF() * 0.85);
        metrics = QFontMetrics(f);
    }
    painter.setFont(f);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, int(textWidth)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(isOn() ? InspectorStyle::green() : AppStyle::gray(0.5));
    painter.drawEllipse(QRectF(dotX, mid - kDot / 2.0, kDot, kDot));
}

void RectToggle::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void RectToggle::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace quorvel
