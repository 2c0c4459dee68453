/*
 * Paints one title-over-value tile and works out how large its texts may be. The fit method lays
 * the text out at shrinking sizes through wrapped, and drawFitted draws exactly the lines and
 * scale that fit returns. The paint handler first measures the title at full size to fix the
 * height of the two blocks, then has each one fitted into its own rectangle. The tile keeps only
 * the title and the value: every paint measures again, so a new width or font needs no cached
 * layout thrown away.
 */
#include "tracker/views/MetricTile.h"

#include "tracker/views/TrackerStyle.h"
#include "widgets/style/AppStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace quorvel {

namespace {

constexpr int tileHeight = 76;
constexpr int sidePadding = 8;
constexpr double smallestScale = 0.85;

QFont scaledFont(QFont font, double scale)
{
    // A QFont carries either a point size or a pixel size, and the unused one reads as -1, so the
    // scale has to go to the one in use. Pixel sizes are whole numbers: 13 pixels at 0.85 give
    // 11.05, which is set as 11, and never less than 1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    return font;
}

// The lines `text` takes in `width` with `font`, at most `maxLines`; the last one
// elided when the text needs more room. `fits` tells whether nothing was cut.
QStringList wrapped(const QString &text, const QFont &font, double width, int maxLines, bool *fits)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    qsizetype lastStart = 0;
    *fits = true;
    // One line more than allowed is asked for on purpose: if the layout can still supply it, the
    // text did not fit, and that line itself is dropped. The width must be set before a line's
    // start, length and natural width mean anything.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines) {
            *fits = false;
            break;
        }
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // Word wrapping does not split a single long word, so such a line counts as one line yet
        // reaches past the edge. Its natural width reveals this; the half pixel absorbs rounding
        // in the font metrics.
        if (line.naturalTextWidth() > width + 0.5)
            *fits = false;
    }
    layout.endLayout();
    // Eliding starts at the last kept line but takes all the text from there on, because the line
    // alone might fit and would then show no ellipsis. simplified() turns line breaks into spaces,
    // so the result stays one line.
    if (!*fits && !lines.isEmpty())
        lines.last() = QFontMetricsF(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    return lines;
}

// Draws `text` centred in `rect`, shrinking the font down to 0.85 before eliding.
void drawFitted(QPainter &painter, const QRectF &rect, const QString &text, const QFont &base, int maxLines)
{
    const MetricTile::FittedText fitted = MetricTile::fit(text, base, rect.width(), maxLines);
    const QFont font = scaledFont(base, fitted.scale);
    painter.setFont(font);
    const double lineHeight = QFontMetricsF(font).height();
    // The line height is that of the shrunken font, so smaller text stays centred in a rectangle
    // that was measured at full size.
    double y = rect.top() + (rect.height() - lineHeight * fitted.lines.size()) / 2;
    for (const QString &line : fitted.lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace

// Tries 1, 0.95, 0.90 and 0.85 in turn and stops at the first scale where nothing is cut. If none
// fits, the result of the last pass is returned, with its last line already elided by wrapped.
MetricTile::FittedText MetricTile::fit(const QString &text, const QFont &font, double width, int maxLines)
{
    FittedText fitted;
    bool fits = false;
    // Steps of 5 % from full size down to the smallest.
    for (int step = 0; step <= 3; ++step) {
        fitted.scale = 1.0 - 0.05 * step;
        fitted.lines = wrapped(text, scaledFont(font, fitted.scale), width, maxLines, &fits);
        if (fits)
            break;
    }
    return fitted;
}

MetricTile::MetricTile(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setFixedHeight(tileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void MetricTile::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

QSize MetricTile::sizeHint() const { return QSize(140, tileHeight); }
QSize MetricTile::minimumSizeHint() const { return QSize(80, tileHeight); }

void MetricTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TrackerStyle::paintPlate(painter, rect(), 8, 0.06, 0);

    const QFont titleFont = AppStyle::caption();
    const QFont valueFont = AppStyle::headline();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double valueHeight = QFontMetricsF(valueFont).height();
    const QRectF inner = QRectF(rect()).adjusted(sidePadding, 0, -sidePadding, 0);
    // Title block (one or two lines) and value, 6 apart, centred as a whole.
    bool titleFits = false;
    // The title's room is counted at full size and capped at two lines, so a title that drawFitted
    // shrinks later still gets this height and the value below does not shift. At least one line
    // is reserved in any case.
    const int titleLines = std::max<qsizetype>(1, wrapped(m_title, titleFont, inner.width(), 2, &titleFits).size());
    const double blockHeight = titleHeight * titleLines + 6 + valueHeight;
    const double top = inner.top() + (inner.height() - blockHeight) / 2;

    painter.setPen(AppStyle::secondary());
    drawFitted(painter, QRectF(inner.left(), top, inner.width(), titleHeight * titleLines), m_title, titleFont, 2);
    painter.setPen(palette().color(QPalette::WindowText));
    drawFitted(painter, QRectF(inner.left(), top + titleHeight * titleLines + 6, inner.width(), valueHeight), m_value,
               valueFont, 1);
}

} // namespace quorvel
