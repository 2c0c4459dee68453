/*
 * Paints a checkable button by hand, deriving its colours, title font and geometry from the
 * checked state, the hover flag, the palette and the current size. The enter and leave handlers
 * set the hover flag and request a repaint; paintEvent then asks the const helpers again, so
 * nothing drawn is cached. The padding, symbol, dot and spacing constants enter titleRect, both
 * size hints and paintEvent, so a change to the row's layout has to be carried through all of
 * them.
 */
#include "annotator/views/AnnotatorRectToggle.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kPadding = 8;
constexpr int kSymbol = 16;
constexpr int kDot = 8;
constexpr int kSpacing = 8;

} // namespace

AnnotatorRectToggle::AnnotatorRectToggle(const QString &title, const QString &systemImage, const QString &help,
                                         QWidget *parent)
    : QAbstractButton(parent),
      m_systemImage(systemImage)
{
    setCheckable(true);
    setText(title);
    setToolTip(help.isEmpty() ? title : help);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        setAccessibleDescription(on ? tr("On") : tr("Off"));
        update();
    });
    // toggled fires on a change only, so the initial unchecked state has to be described by hand.
    setAccessibleDescription(tr("Off"));
}

bool AnnotatorRectToggle::isDarkPalette() const
{
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor AnnotatorRectToggle::fillColor() const
{
    const bool dark = isDarkPalette();
    return isChecked() ? AppStyle::accent(dark ? 0.35 : 0.2) : AppStyle::gray(dark ? 0.12 : 0.08);
}

QColor AnnotatorRectToggle::borderColor() const
{
    return m_hovered ? AppStyle::accent(0.45) : AppStyle::gray(0.15);
}

QFont AnnotatorRectToggle::titleFont() const
{
    QFont font = AppStyle::subheadline();
    font.setWeight(QFont::DemiBold);
    return font;
}

QRect AnnotatorRectToggle::titleRect() const
{
    // The title gets what the symbol and dot leave: 32 points go at the left and 24 at the right,
    // so a 100 wide row gives it 76 - 32 = 44. The clamp keeps a very narrow row from producing a
    // negative width.
    const int left = kPadding + kSymbol + kSpacing;
    const int right = width() - kPadding - kDot - kSpacing;
    return QRect(left, 0, std::max(0, right - left), height());
}

double AnnotatorRectToggle::titleScale() const
{
    const QFont font = titleFont();
    const double natural = QFontMetricsF(font).horizontalAdvance(text());
    const double room = titleRect().width();
    if (natural <= room || natural <= 0)
        return 1.0;
    // With 44 points of room, a 50 point title scales to 0.88 and fits; a 60 point one would need
    // 0.73, stops at 0.85 and is cut in paintEvent.
    return std::max(0.85, room / natural);
}

QSize AnnotatorRectToggle::sizeHint() const
{
    // Rounded up so that a row of exactly this width, title + 56, has room for the title at scale
    // 1.
    const int title = int(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(text())));
    return QSize(kPadding + kSymbol + kSpacing + title + kSpacing + kDot + kPadding,
                 std::max(31, QFontMetrics(titleFont()).height() + 2 * kPadding));
}

QSize AnnotatorRectToggle::minimumSizeHint() const
{
    return QSize(kPadding + kSymbol + kSpacing + 24 + kSpacing + kDot + kPadding, sizeHint().height());
}

void AnnotatorRectToggle::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AnnotatorRectToggle::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AnnotatorRectToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the widest outline, 1.5 under the pointer, so the stroke is not clipped at
    // the widget's edge.
    const QRectF body = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(body, 10, 10);
    painter.fillPath(path, fillColor());
    painter.setPen(QPen(borderColor(), borderWidth()));
    painter.drawPath(path);

    const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // The filled form while on, where the glyph set draws one.
    static const QStringList filled = {QStringLiteral("pencil"), QStringLiteral("cpu"),
                                       QStringLiteral("camera.viewfinder")};
    // A name outside the list keeps its plain form even when checked; "pencil" becomes
    // "pencil.fill".
    const QString symbol =
        isChecked() && filled.contains(m_systemImage) ? m_systemImage + QStringLiteral(".fill") : m_systemImage;
    SymbolGlyph::paint(painter, QRectF(kPadding, (height() - kSymbol) / 2.0, kSymbol, kSymbol), symbol, text);

    QFont font = titleFont();
    font.setPointSizeF(font.pointSizeF() * titleScale());
    painter.setFont(font);
    painter.setPen(text);
    const QRect titleArea = titleRect();
    // Cut with the metrics of the shrunken font, so a title that fits after scaling keeps its full
    // text.
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(QAbstractButton::text(), Qt::ElideRight, titleArea.width()));

    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? InspectorStyle::green() : AppStyle::gray(0.5));
    painter.drawEllipse(QRectF(width() - kPadding - kDot, (height() - kDot) / 2.0, kDot, kDot));
}

} // namespace quorvel
