/*
 * Turns a seed into a poker table picture and the truth about what the picture shows. makeScene()
 * draws numbers from seeded streams, picks a look, measures texts with the real fonts and lays out
 * seats, board, pot and header into a TableScene; render() paints that scene without drawing
 * random numbers, and truthJson() writes down its texts, cards and boxes. The seed's range decides
 * the table set, which decides the fonts and looks allowed. Layout and painting share the font and
 * text helpers, so a box computed in makeScene() fits the ink render() lays down. The order of
 * random draws is part of the result: an added or removed draw changes what later draws of that
 * stream give for existing seeds.
 */
#include "tables/TableRenderer.h"

#include <QTransform>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::tables {

namespace {

// SplitMix64 with our own range functions: the standard distributions may differ
// between standard libraries, and a seed must give the same table everywhere.
class Random {
public:
    // The seed is mixed first: neighbouring seeds must not give shifted copies
    // of one stream.
    explicit Random(quint64 seed) : m_state(seed)
    {
        // next() advances m_state, but the assignment then overwrites it, so the stream starts
        // from a scrambled value. Started from the raw seed, two seeds that differ by the
        // increment in next() would give the same numbers one call apart.
        m_state = next() ^ 0x632BE59BD9B4E019ull;
    }

    // The state is a counter that grows by an odd constant, so it passes through all 2^64 values
    // before it repeats; the shifts and multiplications only scramble a copy of it. Unsigned
    // overflow wraps by definition and is relied on.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double's mantissa holds, and divides by 2^53. The result
    // is at least 0 and always below 1, so thresholds such as "roll < 0.5" split the range
    // exactly.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // The span is high - low + 1: integer(-2, 2) takes next() % 5, which is 0 to 4, and gives -2
    // to 2. `high` must not be below `low`, as a span of zero would divide by zero. Equal bounds
    // still use up one draw.
    int integer(int low, int high) { return low + int(next() % quint64(high - low + 1)); } // inclusive
    // A probability of 0 is never met and 1 always is, because unit() stays below 1. Either way
    // one draw is consumed, so a disabled feature keeps the stream in step.
    bool chance(double p) { return unit() < p; }
    // Takes one draw whatever the length of `items`, which must not be empty because the size is
    // the divisor. The reference points into `items`: with a temporary vector, as in makeDeck(),
    // the value must be copied within the same expression.
    template <class T>
    const T &pick(const std::vector<T> &items) { return items[std::size_t(next() % items.size())]; }

private:
    // The generator's whole state: copying a Random would make both copies go on with the same
    // numbers.
    quint64 m_state;
};

// Moves red, green and blue independently by up to `amount`, so the shade changes a little as well
// as the brightness. The result is opaque, whatever alpha came in.
QColor jitter(Random &random, QColor colour, int amount)
{
    // The clamp keeps bright and dark colours valid: a red of 250 moved by +6 would be 256 and
    // becomes 255.
    auto channel = [&](int value) { return std::clamp(value + random.integer(-amount, amount), 0, 255); };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// The style fixes the decimal mark too: pointThousands swaps both marks ("1.234,50"), while plain
// leaves out the grouping and keeps the decimal point ("1234.50").
enum class NumberStyle { plain, commaThousands, pointThousands };

// How one table writes its amounts. makeScene() fills it once and uses it for stacks, bets, pot
// and blinds, so the table is consistent with itself.
struct Money {
    NumberStyle style = NumberStyle::commaThousands;
    // The number of digits after the decimal mark; makeScene() uses 0 or 2. It does not apply to
    // an amount shortened with a suffix.
    int decimals = 0;
    QString currency;
    bool suffixes = false; // thousands as "K", millions as "M"

    // The amount as a client shows it, e.g. "12,500", "1.234,50", "87.50",
    // "1.2K", "12,5K", "3.25M".
    QString format(double value) const
    {
        // Amounts under 1000 fall through to the full form even when suffixes are on, so one table
        // can show "850" beside "1.2K". The value is expected to be zero or more; the grouping
        // below would count a minus sign as a digit.
        if (suffixes && value >= 1000) {
            const bool millions = value >= 1e6;
            const double shortened = value / (millions ? 1e6 : 1e3);
            // Keeps about three significant digits: 1250 shortens to 1.25 with two places, 12500
            // to 12.5 with one, 125000 to 125 with none.
            const int places = shortened >= 100 ? 0 : shortened >= 10 ? 1 : 2;
            QString digits = QString::number(shortened, 'f', places);
            // Trailing zeros go only when there is a decimal point: "1.20" becomes "1.2" and
            // "2.00" becomes "2". Without the test, a whole "100" would be cut down to "1".
            if (digits.contains(u'.')) {
                while (digits.endsWith(u'0'))
                    digits.chop(1);
                if (digits.endsWith(u'.'))
                    digits.chop(1);
            }
            // The mark is swapped last because the trimming above looks for a point.
            if (style == NumberStyle::pointThousands)
                digits.replace(u'.', u',');
            return digits + (millions ? u'M' : u'K');
        }
        // 100 for two decimals and 1 for none; with 1 the remainder below is zero and the whole
        // amount lands in `whole`.
        const double scale = std::pow(10.0, decimals);
        // Rounding happens once, in the smallest unit, before the split, so a carry reaches the
        // whole part: 9.999 with two decimals is 1000 cents, then 10 and 0, giving "10.00".
        const qint64 cents = qint64(std::llround(value * scale));
        const qint64 whole = cents / qint64(scale);
        const qint64 fraction = cents % qint64(scale);
        QString digits = QString::number(whole);
        if (style != NumberStyle::plain) {
            const QChar group = style == NumberStyle::commaThousands ? u',' : u'.';
            // Works from the right so that earlier insertions do not shift later ones: "1234567"
            // gets a mark at 4 and then at 1, giving "1,234,567". The test i > 0 keeps "123" from
            // starting with a mark.
            for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
                digits.insert(i, group);
        }
        if (decimals > 0) {
            const QChar mark = style == NumberStyle::pointThousands ? u',' : u'.';
            // Pads with zeros on the left: 5 cents must read "05", since "1.5" would be another
            // amount than "1.05".
            digits += mark + QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
        }
        return digits;
    }
};

// Builds a name from one or two words, each capitalised by chance, with an optional underscore
// between them and an optional number behind. Names may repeat within a table; nothing here checks
// for that.
QString makeName(Random &random)
{
    // No capital I: in many sans faces it is the same glyph as a lower-case l,
    // which no reader can tell apart.
    static const std::vector<QString> words{
        "ace",   "hunter", "fish",  "mike",  "lucky",  "nit",   "king",   "anna",  "shark", "donk",
        "river", "rat",    "poker", "pro",   "bluff",  "master", "joe",   "kat",   "zed",   "max",
        "tilt",  "queen",  "jack",  "ninja", "big",    "stack", "slow",   "roll",  "grind", "viking",
        "otter", "wolf",   "card",  "sharp", "cowboy", "bear",  "tiger",  "rocket", "gamble", "chip",
        "dealer", "flop",  "turn",  "nuts",  "sam",    "rosa",  "hero",   "vega",  "duke",   "baron"};
    const int parts = random.integer(1, 2);
    QString name;
    for (int p = 0; p < parts; ++p) {
        QString word = random.pick(words);
        if (random.chance(0.55))
            word[0] = word[0].toUpper();
        // Only between two words, so a name never begins with an underscore.
        if (p > 0 && random.chance(0.6))
            name += u'_';
        name += word;
    }
    if (random.chance(0.6)) {
        if (random.chance(0.3))
            name += u'_';
        name += QString::number(random.integer(random.chance(0.5) ? 1 : 10, random.chance(0.5) ? 99 : 2024));
    }
    // The cut bounds the plates' width, which follows the longest name. It can fall just behind an
    // underscore, which is then removed as well: "Rocket_Dealer_77" is cut to "Rocket_Dealer_" and
    // ends as "Rocket_Dealer".
    if (name.size() > 14)
        name.truncate(14);
    if (name.endsWith(u'_'))
        name.chop(1);
    return name;
}

// Names of shapes the word list above never makes: a short first word
// ("o_Oracle", "JJ_vega"), digits between letters ("JJ4life", "go2win"),
// a long word ending in digits ("Dmitri88").
QString makeOddName(Random &random)
{
    static const std::vector<QString> shortWords{"o", "x", "J", "JJ", "mr", "DJ", "el", "Oz", "q", "AA"};
    static const std::vector<QString> words{"Oracle", "vega", "Dmitri", "life", "win", "Bluff", "rosa", "Kaiser",
                                            "nuts", "Ronin", "tilt", "Hunter", "gold", "Panda", "river"};
    // The three shapes are equally likely, and the longest result has nine characters (two
    // letters, a link, six letters), so no cut is needed as in makeName(). The middle shape
    // lower-cases its second word: "DJ", "4" and "Oracle" give "DJ4oracle".
    switch (random.integer(0, 2)) {
    case 0:
        return random.pick(shortWords) + (random.chance(0.7) ? QStringLiteral("_") : QString()) + random.pick(words);
    case 1: {
        static const std::vector<QString> links{"4", "2", "8", "1", "3", "0"};
        return random.pick(shortWords) + random.pick(links) + random.pick(words).toLower();
    }
    default:
        return random.pick(words) + QString::number(random.integer(10, 99));
    }
}

// Rank first, then suit, as in "Th"; the drawing code reads label[0] and label[1] on that footing.
// Each call is independent, so callers that need distinct cards must reject repeats themselves,
// while dealHands() deals from a real deck instead.
QString cardLabel(Random &random)
{
    static const QString ranks = QStringLiteral("AKQJT98765432");
    static const QString suits = QStringLiteral("shdc");
    return QString(ranks[random.integer(0, 12)]) + suits[random.integer(0, 3)];
}

// Both the measuring in makeScene() and the painting in render() build their fonts here. A font
// set up differently in one of them would put texts beside the boxes computed for them.
QFont textFont(const QString &family, int pixels, bool bold)
{
    QFont font(family);
    // Qt does not accept a pixel size of zero or less. The floor also covers actionPixels in
    // classic scenes, which makeScene() leaves at its default but still measures.
    font.setPixelSize(std::max(pixels, 6));
    font.setBold(bold);
    return font;
}

QRectF centredAt(QPointF centre, QSizeF size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// Converts pixels to fractions of the frame, clipping first so that the edge in view stays where
// it is: a box from -20 to 100 in a 1280 wide frame becomes x = 0 and width = 100 / 1280. A box
// wholly outside becomes all zeros.
Rect normalised(const QRectF &box, const QSize &frame)
{
    const QRectF clipped = box.intersected(QRectF(0, 0, frame.width(), frame.height()));
    return Rect{clipped.x() / frame.width(), clipped.y() / frame.height(), clipped.width() / frame.width(),
                clipped.height() / frame.height()};
}

// Like normalised() but relative to another box and without clipping, so a part that sticks out
// gives values below 0 or above 1. `within` must have a width and a height.
Rect normalisedWithin(const QRectF &box, const QRectF &within)
{
    return Rect{(box.x() - within.x()) / within.width(), (box.y() - within.y()) / within.height(),
                box.width() / within.width(), box.height() / within.height()};
}

// Gives each side its own margin, from 3 to 12 units across and 3 to 10 down, so the framed
// regions are uneven like ones drawn by hand. The result may leave the frame; clipping is left to
// the callers.
QRectF marginAround(Random &random, const QRectF &box, double scale)
{
    return box.adjusted(-random.uniform(3, 12) * scale, -random.uniform(3, 10) * scale,
                        random.uniform(3, 12) * scale, random.uniform(3, 10) * scale);
}

// The back for tables without a deck; drawDeckBack() serves those with one. It leaves its pen and
// brush set on the painter, so later drawing has to choose its own.
void drawCardBack(QPainter &painter, const QRectF &box, const QColor &colour, double scale)
{
    painter.setPen(QPen(QColor(245, 245, 245), std::max(1.0, 1.5 * scale)));
    painter.setBrush(colour);
    painter.drawRoundedRect(box, 3 * scale, 3 * scale);
    const QRectF inner = box.adjusted(4 * scale, 4 * scale, -4 * scale, -4 * scale);
    painter.setPen(Qt::NoPen);
    // A pattern brush paints just its lines, so the back's own colour shows between them.
    painter.setBrush(QBrush(colour.lighter(150), Qt::DiagCrossPattern));
    painter.drawRect(inner);
}

// The face for tables without a deck. The rank sits at the top left, the part that stays in view
// when the second hole card overlaps the first and the plate covers the bottom edge.
void drawCardFace(QPainter &painter, const QRectF &box, const QString &label, double scale)
{
    painter.setPen(QPen(QColor(120, 120, 120), std::max(1.0, scale)));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(box, 3 * scale, 3 * scale);
    const QChar suit = label[1];
    const bool red = suit == u'h' || suit == u'd';
    painter.setPen(red ? QColor(200, 30, 30) : QColor(20, 20, 20));
    // The label holds one character per rank, so ten is stored as T and written out only here.
    const QString rank = label[0] == u'T' ? QStringLiteral("10") : QString(label[0]);
    QFont rankFont(QStringLiteral("DejaVu Sans"));
    rankFont.setBold(true);
    rankFont.setPixelSize(std::max(6, int(box.height() * 0.36)));
    painter.setFont(rankFont);
    painter.drawText(QRectF(box.x() + 2 * scale, box.y() + scale, box.width(), box.height() * 0.42),
                     Qt::AlignLeft | Qt::AlignTop, rank);
    // Maps suit letters to glyphs; a letter outside the four gives an empty string and so no
    // symbol.
    static const QHash<QChar, QString> symbols{{u's', QStringLiteral("\u2660")},
                                               {u'h', QStringLiteral("\u2665")},
                                               {u'd', QStringLiteral("\u2666")},
                                               {u'c', QStringLiteral("\u2663")}};
    rankFont.setPixelSize(std::max(6, int(box.height() * 0.4)));
    painter.setFont(rankFont);
    // The narrower width holds the right-aligned glyph a tenth of the card off the right edge.
    painter.drawText(QRectF(box.x(), box.y() + box.height() * 0.42, box.width() * 0.9, box.height() * 0.55),
                     Qt::AlignRight | Qt::AlignBottom, symbols.value(suit));
}

// Suit shapes in a unit square, for decks whose suits are not a font's glyphs.
QPainterPath suitShape(QChar suit)
{
    QPainterPath path;
    // The suits are overlapping pieces, and the default odd-even rule would punch holes where two
    // of them overlap. Winding fill adds them up as long as they turn the same way, so the
    // polygons list their points clockwise like Qt's ellipses and rectangles; an anticlockwise
    // piece would cut a hole.
    path.setFillRule(Qt::WindingFill);
    // Hearts are two circles over a triangle, diamonds one polygon, spades a triangle with two
    // lobes and a stem. The polygons repeat their first point to close themselves.
    switch (suit.unicode()) {
    case u'h':
        path.addEllipse(QRectF(0.04, 0.06, 0.5, 0.5));
        path.addEllipse(QRectF(0.46, 0.06, 0.5, 0.5));
        path.addPolygon(QPolygonF({QPointF(0.06, 0.4), QPointF(0.94, 0.4), QPointF(0.5, 0.96), QPointF(0.06, 0.4)}));
        break;
    case u'd':
        path.addPolygon(QPolygonF({QPointF(0.5, 0.0), QPointF(0.88, 0.5), QPointF(0.5, 1.0), QPointF(0.12, 0.5),
                                   QPointF(0.5, 0.0)}));
        break;
    case u's':
        path.addPolygon(QPolygonF({QPointF(0.5, 0.02), QPointF(0.95, 0.56), QPointF(0.05, 0.56), QPointF(0.5, 0.02)}));
        path.addEllipse(QRectF(0.04, 0.34, 0.48, 0.44));
        path.addEllipse(QRectF(0.48, 0.34, 0.48, 0.44));
        path.addPolygon(QPolygonF({QPointF(0.5, 0.6), QPointF(0.7, 1.0), QPointF(0.3, 1.0), QPointF(0.5, 0.6)}));
        break;
    // Also taken for any other letter, in line with suitIndex(), which sends unknown suits to the
    // clubs' slot.
    default: // clubs
        path.addEllipse(QRectF(0.29, 0.0, 0.42, 0.42));
        path.addEllipse(QRectF(0.02, 0.34, 0.42, 0.42));
        path.addEllipse(QRectF(0.56, 0.34, 0.42, 0.42));
        path.addRect(QRectF(0.4, 0.3, 0.2, 0.3));
        path.addPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(0.7, 1.0), QPointF(0.3, 1.0), QPointF(0.5, 0.5)}));
        break;
    }
    return path;
}

// Fixes the order of CardDeck::suitColours: spades, hearts, diamonds, clubs. makeDeck() fills the
// array in this order and drawDeckFace() reads it through here.
int suitIndex(QChar suit)
{
    return suit == u's' ? 0 : suit == u'h' ? 1 : suit == u'd' ? 2 : 3;
}

// The suit of `suit` centred in `box`, as the deck draws suits.
void drawSuit(QPainter &painter, const QRectF &box, QChar suit, const CardDeck &deck, const QColor &colour)
{
    // An empty family means the suits are paths. The unit shape is scaled to the largest square
    // centred in `box`, so it is not stretched when the box is wider than tall.
    if (deck.suitFamily.isEmpty()) {
        const double side = std::min(box.width(), box.height());
        const QRectF square = centredAt(box.center(), QSizeF(side, side));
        // QTransform applies the last call first: a point is scaled, then moved. With side 20 and
        // left 100, x = 0.5 becomes 10 and then 110; the other order would scale the offset as
        // well.
        QTransform toBox;
        toBox.translate(square.left(), square.top());
        toBox.scale(side, side);
        painter.fillPath(toBox.map(suitShape(suit)), colour);
        return;
    }
    static const QHash<QChar, QString> symbols{{u's', QStringLiteral("\u2660")},
                                               {u'h', QStringLiteral("\u2665")},
                                               {u'd', QStringLiteral("\u2666")},
                                               {u'c', QStringLiteral("\u2663")}};
    QFont font(deck.suitFamily);
    // A glyph's ink is about three quarters of its font's pixel size.
    font.setPixelSize(std::max(6, int(std::min(box.height(), box.width()) * 1.3)));
    painter.setFont(font);
    painter.setPen(colour);
    // The font is about 1.3 times the box's shorter side, so the glyph's line is taller than the
    // box although its ink fits. Without TextDontClip parts of the glyph could be cut off.
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, symbols.value(suit));
}

// The rank as large as fits `box`, set horizontally as `alignment` says.
void drawRank(QPainter &painter, const QRectF &box, const QString &rank, const CardDeck &deck, const QColor &colour,
              Qt::Alignment alignment)
{
    QFont font(deck.rankFamily);
    font.setBold(deck.rankBold);
    int pixels = std::max(6, int(box.height() * 1.2));
    font.setPixelSize(pixels);
    // Starts at 1.2 times the box's height and goes down a pixel at a time until both the advance
    // and the capitals fit; a wide "10" is usually stopped by its width, a single letter by its
    // height. At 6 pixels it stops even if the text still sticks out.
    while (pixels > 6 && (QFontMetricsF(font).horizontalAdvance(rank) > box.width()
                          || QFontMetricsF(font).capHeight() > box.height())) {
        font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.setPen(colour);
    // Cap height, not the font's height, decides where the letters stand.
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(rank);
    // Only horizontal centring is recognised; any other alignment starts at the left edge.
    const double x = alignment & Qt::AlignHCenter ? box.center().x() - advance / 2 : box.left();
    // Centres the capitals between top and bottom: in a box 30 high with capitals of 20, the
    // baseline lies 25 below the top and the letters span 5 to 25.
    const double baseline = box.top() + (box.height() + metrics.capHeight()) / 2;
    painter.drawText(QPointF(x, baseline), rank);
}

// Draws one card of a deck from fractions of the card's own size, so the same deck looks alike as
// a small hole card and as a large board card. Nothing here is random: what varies between decks
// is stored in CardDeck.
void drawDeckFace(QPainter &painter, const QRectF &card, const QString &label, const CardDeck &deck, double scale)
{
    // The mirrored corner rotates the painter, and the pen, brush and font change too; the
    // matching restore() keeps all of that from reaching whatever is painted next.
    painter.save();
    painter.setPen(QPen(deck.border, std::max(1.0, 0.8 * scale)));
    painter.setBrush(deck.faceColour);
    const double radius = deck.cornerRadius * card.width();
    painter.drawRoundedRect(card, radius, radius);
    const QChar suit = label[1];
    const QColor colour = deck.suitColours[suitIndex(suit)];
    const QString rank = label[0] == u'T' && !deck.tenAsT ? QStringLiteral("10") : QString(label[0]);
    const double w = card.width(), h = card.height();
    // Turns fractions of the card into frame pixels: on a card 50 by 70, at(0.1, 0.35, 0.4, 0.2)
    // is a box 5 from the left, 24.5 from the top, 20 wide and 14 high.
    auto at = [&](double x, double y, double width, double height) {
        return QRectF(card.left() + x * w, card.top() + y * h, width * w, height * h);
    };
    auto cornerIndex = [&] {
        drawRank(painter, at(0.07, 0.06, 0.46, 0.24), rank, deck, colour, Qt::AlignHCenter);
        drawSuit(painter, at(0.1, 0.35, 0.4, 0.2), suit, deck, colour);
    };
    switch (deck.face) {
    case CardFace::corner:
        cornerIndex();
        if (deck.mirroredIndex) {
            // Moving to the centre, turning by 180 degrees and moving back maps the card onto
            // itself, so the same corner code now draws upside down at the bottom right.
            painter.translate(card.center());
            painter.rotate(180);
            painter.translate(-card.center());
            cornerIndex();
        }
        break;
    // A small index in the corner and one large suit lower right. The large suit reaches 0.92 of
    // the width, which is why makeScene() lets such cards overlap less than corner ones.
    case CardFace::centre:
        drawRank(painter, at(0.05, 0.05, 0.42, 0.23), rank, deck, colour, Qt::AlignHCenter);
        drawSuit(painter, at(0.08, 0.3, 0.36, 0.13), suit, deck, colour);
        drawSuit(painter, at(0.34, 0.45, 0.58, 0.33), suit, deck, colour);
        break;
    // Rank over suit, each using most of the width; makeScene() therefore keeps these hole cards
    // almost fully apart.
    case CardFace::index:
        drawRank(painter, at(0.08, 0.07, 0.84, 0.32), rank, deck, colour, Qt::AlignHCenter);
        drawSuit(painter, at(0.15, 0.45, 0.7, 0.3), suit, deck, colour);
        break;
    }
    painter.restore();
}

void drawDeckBack(QPainter &painter, const QRectF &card, const QColor &colour, const CardDeck &deck, double scale)
{
    painter.save();
    const double radius = deck.cornerRadius * card.width();
    painter.setPen(QPen(QColor(245, 245, 245), std::max(1.0, 1.5 * scale)));
    painter.setBrush(colour);
    painter.drawRoundedRect(card, radius, radius);
    // The inset is a tenth of the width on all four sides, so the frame round the pattern is
    // equally thick everywhere.
    const QRectF inner = card.adjusted(card.width() * 0.1, card.width() * 0.1, -card.width() * 0.1, -card.width() * 0.1);
    painter.setPen(Qt::NoPen);
    switch (deck.backPattern) {
    case CardBackPattern::crosshatch:
        painter.setBrush(QBrush(deck.backAccent, Qt::DiagCrossPattern));
        painter.drawRect(inner);
        break;
    case CardBackPattern::stripes:
        painter.setBrush(QBrush(deck.backAccent, Qt::BDiagPattern));
        painter.drawRoundedRect(inner, radius / 2, radius / 2);
        break;
    // No pattern, just an outline in the accent colour with the card's colour inside.
    case CardBackPattern::plain:
        painter.setPen(QPen(deck.backAccent, std::max(1.0, scale)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, radius / 2, radius / 2);
        break;
    case CardBackPattern::diamonds: {
        painter.setBrush(deck.backAccent);
        // Three columns fill the width, and rows are added while a whole one fits: an inner area
        // of 36 by 56 gives a side of 12, three columns and four rows. The half pixel in the loop
        // tests stops rounding from losing the last column. The card needs a real width, as a side
        // of zero would never advance.
        const double side = inner.width() / 3;
        for (double y = inner.top(); y + side <= inner.bottom() + 0.5; y += side) {
            for (double x = inner.left(); x + side <= inner.right() + 0.5; x += side) {
                painter.drawPolygon(QPolygonF({QPointF(x + side / 2, y), QPointF(x + side, y + side / 2),
                                               QPointF(x + side / 2, y + side), QPointF(x, y + side / 2)}));
            }
        }
        break;
    }
    }
    painter.restore();
}

// Piles chips from the bottom up, each covering part of the one before. With a diameter of 20
// their tops lie 20, 24.4 and 28.8 above `bottomCentre`; the lowest ellipse ends 6 above it,
// because a chip is only 0.7 of its diameter high.
void drawChips(QPainter &painter, QPointF bottomCentre, double diameter, int count, const QColor &colour)
{
    for (int c = 0; c < count; ++c) {
        const QRectF chip(bottomCentre.x() - diameter / 2, bottomCentre.y() - diameter - c * diameter * 0.22,
                          diameter, diameter * 0.7);
        painter.setPen(QPen(colour.darker(170), 1));
        painter.setBrush(colour);
        painter.drawEllipse(chip);
        // The dashed ring stands for the marks on a chip's face, and its width grows with the
        // chip.
        painter.setPen(QPen(QColor(240, 240, 240), std::max(1.0, diameter / 9), Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(chip.adjusted(diameter * 0.12, diameter * 0.08, -diameter * 0.12, -diameter * 0.08));
    }
}

// A text drawn as QPainter::drawText would draw it in `box` (left-aligned or
// centred, vertically centred, never clipped), plain, outlined or over a
// shadow.
void drawText(QPainter &painter, const QRectF &box, Qt::Alignment horizontal, const QString &text, const QFont &font,
              const QColor &colour, TextEffect effect, const QColor &effectColour, double scale)
{
    painter.setFont(font);
    // Clients set an outline or a shadow off from the letters: dark under
    // light letters, a light halo round dark ones.
    const QColor edge = colour.lightness() < 110 ? QColor(236, 236, 232) : effectColour;
    if (effect == TextEffect::shadowed) {
        // A whole number of pixels, at least one, so the shadow is as sharp as the text. inkOf()
        // repeats this formula and must change with it.
        const double offset = std::max(1.0, std::round(1.5 * scale));
        painter.setPen(QColor(edge.red(), edge.green(), edge.blue(), 210));
        painter.drawText(box.translated(offset, offset), horizontal | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    // Plain text and the upper layer of a shadowed one end here; only outlined text needs the
    // glyphs as a path.
    if (effect != TextEffect::outlined) {
        painter.setPen(colour);
        painter.drawText(box, horizontal | Qt::AlignVCenter | Qt::TextDontClip, text);
        return;
    }
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(text);
    const double x = horizontal & Qt::AlignHCenter ? box.center().x() - advance / 2 : box.left();
    // addText() wants a baseline, so this works out where vertically centred text would stand: for
    // a centre at 100, a line height of 20 and an ascent of 15 it is 105. inkOf() uses the same
    // formula; the two have to stay equal.
    const double baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, text);
    painter.save();
    // The outline grows with the letters, a seventh of the pixel size and at least 1.5. Round
    // joins keep sharp letter corners from growing spikes.
    painter.setPen(QPen(edge, std::max(1.5, font.pixelSize() / 7.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Stroke first, fill second: the fill covers the inner half of the stroke, so the letters keep
    // their weight and only the outer half shows. At 21 pixels the pen is 3 wide and 1.5 of it
    // stays visible.
    painter.drawPath(path);
    painter.fillPath(path, colour);
    painter.restore();
}

// The part of the frame that drawText() inks when it draws `text` in `box`,
// the outline or shadow included.
QRectF inkOf(const QRectF &box, Qt::Alignment horizontal, const QString &text, const QFont &font, TextEffect effect,
             double scale)
{
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(text);
    const double x = horizontal & Qt::AlignHCenter ? box.center().x() - advance / 2 : box.left();
    const double baseline = box.center().y() - metrics.height() / 2 + metrics.ascent();
    // The tight rectangle is relative to the start of the baseline, with negative y for what
    // stands above it, so moving it to (x, baseline) gives frame pixels.
    QRectF ink = metrics.tightBoundingRect(text).translated(x, baseline);
    if (effect == TextEffect::outlined) {
        // Half of drawText()'s pen width, the part of the stroke that lies outside the letters.
        const double half = std::max(1.5, font.pixelSize() / 7.0) / 2;
        ink.adjust(-half, -half, half, half);
    } else if (effect == TextEffect::shadowed) {
        // The shadow falls to the right and down, so only those two edges move.
        const double offset = std::max(1.0, std::round(1.5 * scale));
        ink.adjust(0, 0, offset, offset);
    }
    return ink;
}

// Where a table with boxed stacks draws a seat's stack: on the plate's second
// line, or centred in the room left under the name's plate.
QRectF boxedStackLine(const TableScene &scene, const SeatScene &seat, const QFontMetricsF &nameMetrics,
                      const QFontMetricsF &stackMetrics, double scale)
{
    // makeScene() calls this to compute the box and render() to place the text in it. Both must
    // pass the same metrics and render()'s scale, or the stack would not sit in its box.
    const QRectF &plate = seat.plateBox;
    QRectF textArea = plate.adjusted(8 * scale, 4 * scale, -8 * scale, -4 * scale);
    if (seat.avatar)
        textArea.setLeft(plate.left() + 2 * scale + plate.height() - 4 * scale + 4 * scale);
    // Without a separate name plate the stack keeps the second line's usual place, its bottom at
    // the padding's edge.
    double centre = textArea.bottom() - stackMetrics.height() / 2;
    // The middle between the end of the name's plate plus a small gap and the end of the whole
    // plate. At scale 1, with a plate from 100 to 140 and a name height of 14, the room runs from
    // 122 to 140 and the centre is 131.
    if (scene.stackBoxesUnder)
        centre = (plate.top() + 6 * scale + nameMetrics.height() + 2 * scale + plate.bottom()) / 2;
    // Only the vertical place is final here; where the text stands across this line is up to the
    // alignment given to inkOf() and drawText().
    return QRectF(textArea.left(), centre - stackMetrics.height() / 2, textArea.width(), stackMetrics.height());
}

// A seat's bet: the chips' left edge and size, and the box its amount is drawn in.
struct BetLayout {
    // The chips' left edge and the diameter of one chip, in frame pixels.
    double left = 0, chip = 0;
    QRectF text;
};

// Shared by makeScene(), which boxes the amount, and render(), which draws it. It reads *seat.bet,
// so callers check first that there is a bet. The gap comes from the texts themselves and not from
// a random stream, so both callers get the same layout.
BetLayout betLayout(const SeatScene &seat, const QFontMetricsF &betMetrics, double scale)
{
    const QRectF &zone = seat.betZone;
    const double textWidth = betMetrics.horizontalAdvance(*seat.bet);
    const double chip = betMetrics.height() * 1.0;
    // Clients leave more or less room between the chips and the amount.
    const double chipGap = (5 + double(qHash(*seat.bet + seat.name) % 8)) * scale;
    const double used = chip + chipGap + textWidth;
    // Centred in the zone by default, otherwise pushed to the end next to the plate. For a zone
    // from 200 to 300 and 60 pixels of content, the content starts at 220 when centred, at 240 for
    // a bet left of the plate and at 200 for one right of it.
    double left = zone.left() + (zone.width() - used) / 2;
    if (seat.betPlacement == BetPlacement::left)
        left = zone.right() - used;
    else if (seat.betPlacement == BetPlacement::right)
        left = zone.left();
    return BetLayout{left, chip, QRectF(left + chip + chipGap, zone.top(), textWidth + 2, zone.height())};
}

// `box` already contains the padding: makeScene() adds TextBox::across and down, so they must not
// be added again here. Without a border colour the box has no edge.
void drawTextBox(QPainter &painter, const QRectF &box, const TextBox &look)
{
    painter.setPen(look.border ? QPen(*look.border, 1) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(box, look.radius, look.radius);
}

// A round picture of a player: a shaded backdrop, a head and shoulders.
void drawPortrait(QPainter &painter, const QRectF &box, quint64 look)
{
    // Each feature comes from `look` divided by another number, so pictures with the same hue can
    // differ in the rest. For 400 the hue is 40, the saturation 90 + 1 = 91 and the brightness 90
    // + 57 = 147. The remainders keep the values within Qt's limit of 255.
    const QColor backdrop = QColor::fromHsv(int(look % 360), 90 + int(look / 360 % 120), 90 + int(look / 7 % 120));
    QRadialGradient shade(box.center() - QPointF(box.width() * 0.2, box.height() * 0.2), box.width() * 0.8);
    shade.setColorAt(0, backdrop.lighter(150));
    shade.setColorAt(1, backdrop.darker(160));
    QPainterPath circle;
    circle.addEllipse(box);
    painter.save();
    // The shoulders are an ellipse that reaches well below the box; the clip cuts them off along
    // the circle.
    painter.setClipPath(circle);
    painter.fillRect(box, shade);
    const QColor skin = QColor::fromHsv(25, 80 + int(look / 11 % 90), 120 + int(look / 13 % 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(int(look / 17 % 360), 160, 120));
    painter.drawEllipse(QRectF(box.left() + box.width() * 0.12, box.top() + box.height() * 0.62, box.width() * 0.76,
                               box.height() * 0.7));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(box.left() + box.width() * 0.3, box.top() + box.height() * 0.18, box.width() * 0.4,
                               box.height() * 0.46));
    // The clip has to go before the ring is drawn, or the outer half of the ring's line would be
    // cut away.
    painter.restore();
    painter.setPen(QPen(QColor(230, 230, 230), std::max(1.0, box.width() / 30)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box);
}

// How models carry to decks they never saw, measured without the held-back
// decks: QUORVEL_DECK_SPLIT=apart draws the training decks and felts without a
// few of their own looks (train on these), =only with just those looks (read
// these). Unset, every look is drawn as always.
enum class DeckSplit { none, apart, only };

// The variable is read once per process, on the first call; changing it later has no effect. Any
// value but the two known ones counts as unset.
DeckSplit deckSplit()
{
    static const DeckSplit split = [] {
        const QByteArray value = qgetenv("QUORVEL_DECK_SPLIT");
        return value == "apart" ? DeckSplit::apart : value == "only" ? DeckSplit::only : DeckSplit::none;
    }();
    return split;
}

// One of `items`, leaving out or keeping only the `apart` ones as the split says.
template <class T>
T pickSplit(Random &random, const std::vector<T> &items, const std::vector<T> &apart)
{
    const DeckSplit split = deckSplit();
    if (split == DeckSplit::none)
        return random.pick(items);
    // `apart` must name some of `items` but not all, or one of the splits leaves nothing to pick
    // from. Each path uses exactly one draw, so a split changes this choice and leaves the stream
    // in step for the next ones.
    std::vector<T> kept;
    for (const T &item : items) {
        // Keeps an item when its being in `apart` equals the wish for those alone: under `only`
        // both sides must be true, under `apart` both must be false.
        if ((std::find(apart.begin(), apart.end(), item) != apart.end()) == (split == DeckSplit::only))
            kept.push_back(item);
    }
    return random.pick(kept);
}

// The look of one table's cards. The held-back decks share the three faces but
// take their ranks and suits from other faces, in other shades.
CardDeck makeDeck(Random &random, bool heldBack)
{
    static const std::vector<QString> rankFamilies{
        QStringLiteral("DejaVu Sans"),  QStringLiteral("Liberation Sans"), QStringLiteral("Roboto"),
        QStringLiteral("Open Sans"),    QStringLiteral("DejaVu Serif"),    QStringLiteral("Liberation Serif"),
        QStringLiteral("Noto Sans"),    QStringLiteral("Lato"),            QStringLiteral("Roboto Condensed"),
        QStringLiteral("Cabin"),        QStringLiteral("Noto Serif"),      QStringLiteral("Carlito")};
    static const std::vector<QString> heldBackRankFamilies{
        QStringLiteral("Inter"),   QStringLiteral("Karla"),       QStringLiteral("PT Sans"),
        QStringLiteral("Go"),      QStringLiteral("Manrope"),     QStringLiteral("Roboto Slab"),
        QStringLiteral("PT Serif"), QStringLiteral("Clear Sans")};
    // An empty family stands for the drawn shapes.
    static const std::vector<QString> suitFamilies{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                                   QStringLiteral("DejaVu Serif"), QStringLiteral("Fira Code"),
                                                   QString()};
    static const std::vector<QString> heldBackSuitFamilies{QStringLiteral("Go"), QStringLiteral("Clear Sans"),
                                                           QStringLiteral("Noto Sans Symbols2")};
    CardDeck deck;
    // The three faces are equally likely in both kinds of deck; what sets held-back decks apart
    // are fonts and shades.
    deck.face = std::array{CardFace::corner, CardFace::centre, CardFace::index}[std::size_t(random.integer(0, 2))];
    deck.fourColour = random.chance(0.4);
    deck.rankFamily = heldBack ? random.pick(heldBackRankFamilies)
                               : pickSplit<QString>(random, rankFamilies,
                                           {QStringLiteral("Roboto"), QStringLiteral("Liberation Serif"),
                                            QStringLiteral("Cabin")});
    deck.rankBold = random.chance(0.7);
    deck.suitFamily = heldBack ? random.pick(heldBackSuitFamilies)
                               : pickSplit<QString>(random, suitFamilies, {QStringLiteral("Fira Code")});
    deck.tenAsT = random.chance(0.2);
    // Only a corner face has an index to mirror, and the draw itself happens only for that face.
    deck.mirroredIndex = deck.face == CardFace::corner && random.chance(0.5);
    // The training decks spread their shades around the common ones; the
    // held-back decks pick shades of their own.
    const QColor black = heldBack ? random.pick(std::vector<QColor>{QColor(0, 0, 0), QColor(36, 36, 56)})
                                  : pickSplit<QColor>(random, {QColor(22, 22, 22), QColor(45, 45, 45), QColor(10, 10, 30)}, {QColor(10, 10, 30)});
    // Both branches take one draw, so training and held-back decks run through the stream alike up
    // to this point and beyond.
    const QColor red = heldBack ? random.pick(std::vector<QColor>{QColor(220, 20, 60), QColor(180, 0, 0)})
                                : pickSplit<QColor>(random, {QColor(200, 30, 30), QColor(230, 20, 20), QColor(170, 20, 50)}, {QColor(170, 20, 50)});
    const QColor blue = heldBack ? random.pick(std::vector<QColor>{QColor(0, 96, 230), QColor(40, 60, 170)})
                                 : pickSplit<QColor>(random, {QColor(30, 80, 200), QColor(20, 110, 220), QColor(50, 50, 180)}, {QColor(50, 50, 180)});
    const QColor green = heldBack ? random.pick(std::vector<QColor>{QColor(0, 150, 70), QColor(60, 120, 20)})
                                  : pickSplit<QColor>(random, {QColor(20, 130, 40), QColor(0, 110, 20), QColor(40, 150, 60)}, {QColor(40, 150, 60)});
    // Index order as in suitIndex(): spades, hearts, diamonds, clubs. A two-colour deck copies the
    // finished red and black, because varying them a second time would give hearts and diamonds
    // different reds.
    deck.suitColours[0] = jitter(random, black, 8);
    deck.suitColours[1] = jitter(random, red, 12);
    deck.suitColours[2] = deck.fourColour ? jitter(random, blue, 12) : deck.suitColours[1];
    deck.suitColours[3] = deck.fourColour ? jitter(random, green, 12) : deck.suitColours[0];
    deck.faceColour = heldBack ? jitter(random, random.pick(std::vector<QColor>{QColor(252, 248, 235), QColor(238, 241, 245),
                                                                                  QColor(255, 255, 255)}), 3)
                               : jitter(random, pickSplit<QColor>(random, {QColor(248, 248, 248), QColor(255, 255, 255), QColor(244, 243, 236)},
                                                          {QColor(244, 243, 236)}), 5);
    // Some decks have no drawn edge, only the face against the felt.
    deck.border = random.chance(0.25) ? deck.faceColour.darker(112) : jitter(random, QColor(120, 120, 120), 30);
    // A fraction of the card's width, turned into pixels by the drawing code: 0.1 on a card 50
    // wide is a radius of 5.
    deck.cornerRadius = random.uniform(0.04, 0.14);
    deck.backPattern = std::array{CardBackPattern::crosshatch, CardBackPattern::stripes, CardBackPattern::plain,
                                  CardBackPattern::diamonds}[std::size_t(random.integer(0, 3))];
    // Both accents are translucent, so the pattern takes on the colour of the table's card back.
    deck.backAccent = random.chance(0.5) ? QColor(240, 240, 240, 150) : QColor(0, 0, 0, 90);
    return deck;
}

// Deals the hands of a card-set table from one shuffled deck and decides who
// shows what: the hero's cards face up (now and then folded), the others'
// backs, folded or, at a showdown, face up. Action labels stay off seats with
// cards, which they would cover. Returns the cards left for the board.
std::vector<QString> dealHands(Random &random, TableScene &scene)
{
    // Must run after the seats have names and actions and before they are placed: it overrides the
    // folds and cards makeScene() chose at first and clears action labels, which would otherwise
    // be framed in the seat's region.
    std::vector<QString> stock;
    for (QChar rank : QStringLiteral("AKQJT98765432")) {
        for (QChar suit : QStringLiteral("shdc"))
            stock.push_back(QString(rank) + suit);
    }
    // A Fisher-Yates shuffle: each place from the last down to the second swaps with one at or
    // before it. The index is unsigned, so the loop has to end at i > 0.
    for (std::size_t i = stock.size() - 1; i > 0; --i)
        std::swap(stock[i], stock[std::size_t(random.integer(0, int(i)))]);
    const bool showdown = random.chance(0.25);
    for (std::size_t k = 0; k < scene.seats.size(); ++k) {
        SeatScene &seat = scene.seats[k];
        if (!seat.occupied)
            continue;
        // Seat 0 is the hero, whose cards are either face up or folded, never shown as backs.
        if (k == 0) {
            seat.faceUp = random.chance(0.95);
            seat.folded = !seat.faceUp;
        } else {
            // A label that says the player is out forces the fold, so the label and the missing
            // cards agree.
            const bool out = seat.action == u"Fold" || seat.action == u"Sitting Out";
            seat.folded = out || random.chance(0.22);
            seat.faceUp = !seat.folded && showdown && random.chance(0.85);
        }
        if (!seat.folded)
            seat.action.reset();
        // Folded players get their two cards as well, so no card of theirs can turn up on the
        // board. Nine seats use at most 18 of the 52, which leaves plenty for the five the board
        // reads.
        for (QString &card : seat.cards) {
            card = stock.back();
            stock.pop_back();
        }
    }
    return stock;
}

// The board of a card-set table: 0, 3, 4 or 5 cards in a row, in five places
// or centred on the cards dealt, and the pot text above or below them. Returns
// the board region a user would frame.
QRectF layBoard(Random &random, TableScene &scene, const std::vector<QString> &stock, const QString &currency,
                const QFontMetricsF &potMetrics, QPointF centre, double scale)
{
    // Replaces the board and pot that makeScene() chose from its first stream. It needs the hands
    // dealt and the seats placed, since it reads the remaining stock and the seats' boxes, and it
    // expects scene.pot to be set already so that the measured text is complete.
    static const std::vector<QString> potLabels{QStringLiteral("Pot: "),     QStringLiteral("Total: "),
                                                QStringLiteral("Pot "),      QStringLiteral("Total pot: "),
                                                QStringLiteral("POT: "),     QStringLiteral("Main pot: "),
                                                QStringLiteral("TOTAL: ")};
    scene.potLabel = random.pick(potLabels);
    scene.potCurrency = !currency.isEmpty() ? (random.chance(0.7) ? currency : QString())
                                            : (random.chance(0.3) ? QStringLiteral("$") : QString());
    // Repeated entries are weights: no cards and four cards one time in six each, three and five
    // cards two times in six each.
    scene.boardCount = std::vector<int>{0, 3, 3, 4, 5, 5}[std::size_t(random.integer(0, 5))];
    // The hands were taken from the back of the stock, so the cards at its front are still free
    // and the board repeats none of them.
    for (int c = 0; c < 5; ++c)
        scene.boardCards[c] = stock[std::size_t(c)];
    const double cardHeight = 62 * scale * random.uniform(0.85, 1.35);
    const double cardWidth = cardHeight * random.uniform(0.66, 0.74);
    const double gap = random.uniform(2, 10) * scale;
    // Decides how many places the row is centred on. With three cards and five places the flop
    // sits left of the middle and leaves room for two more; with three places it is centred.
    const int places = random.chance(0.4) && scene.boardCount > 0 ? scene.boardCount : 5;
    const double rowWidth = places * cardWidth + (places - 1) * gap;
    const QRectF row(centre.x() - rowWidth / 2, centre.y() - cardHeight * 0.45, rowWidth, cardHeight);
    scene.boardBox = row;
    // Boxes are laid out for five cards whatever the count; makeScene() empties the ones beyond
    // boardCount after it has used them.
    for (int c = 0; c < 5; ++c)
        scene.boardCardBoxes[c] = QRectF(row.left() + c * (cardWidth + gap), row.top(), cardWidth, cardHeight);
    // Measures label, currency and amount as one string, the same one render() draws.
    const QSizeF potSize(potMetrics.horizontalAdvance(scene.potLabel + scene.potCurrency + scene.pot.value_or(QString())),
                         potMetrics.height());
    const double potGap = random.uniform(5, 12) * scale;
    const QRectF above(centre.x() - potSize.width() / 2, row.top() - potGap - potSize.height(), potSize.width(),
                       potSize.height());
    const QRectF below(above.left(), row.bottom() + potGap, potSize.width(), potSize.height());
    // Below the cards only where the hero's cards leave room.
    const bool roomBelow = std::none_of(scene.seats.begin(), scene.seats.end(), [&](const SeatScene &seat) {
        return below.intersects(seat.plateBox.united(seat.cardsBox));
    });
    // The chance is tested first, so its draw is used up even where there is no room below.
    scene.potBox = random.chance(0.35) && roomBelow ? below : above;
    return marginAround(random, row.united(scene.potBox), scale);
}

// Many clients draw the hero's cards larger than the others'. They grow
// upward from where they are tucked, as far as the board region and every
// other seat leave room; a bet drawn above them keeps them as they are.
void enlargeHeroCards(Random &random, TableScene &scene, const QRectF &boardRegion, const QRectF &view, double scale)
{
    SeatScene &hero = scene.seats[0];
    // The bet stands directly over the cards, where they would grow into it.
    if (hero.bet && hero.betPlacement == BetPlacement::above)
        return;
    const QRectF before = hero.cardsBox;
    // The largest factor that keeps the cards' top 6 units below the board region. With a bottom
    // at 600, a height of 100 and the region ending at 480, at scale 1, that is (600 - 480 - 6) /
    // 100 = 1.14.
    const double room = (before.bottom() - boardRegion.bottom() - 6 * scale) / before.height();
    const double factor = std::min(random.uniform(1.1, 1.4), room);
    // Growth under 5 percent would hardly show. The same test catches factors below 1, where the
    // cards would have to shrink.
    if (factor < 1.05)
        return;
    // Bottom edge and centre stay, so the part tucked under the plate keeps its place and the
    // growth goes up and to both sides.
    const QRectF grown(before.center().x() - before.width() * factor / 2, before.bottom() - before.height() * factor,
                       before.width() * factor, before.height() * factor);
    // One collision gives up the enlargement altogether instead of trying a smaller factor. Empty
    // seats count too, as their plates are drawn.
    for (std::size_t k = 1; k < scene.seats.size(); ++k) {
        const SeatScene &other = scene.seats[k];
        if (grown.intersects(other.plateBox.united(other.cardsBox)) || grown.intersects(other.avatarBox)
            || (other.bet && grown.intersects(other.betZone)))
            return;
    }
    if (grown.intersects(hero.avatarBox) || grown.intersects(scene.potBox))
        return;
    // Read before the loop, which overwrites the rectangles. Scaling the step together with the
    // width keeps the overlap of the two cards in proportion.
    const double step = hero.cardRects[1].left() - hero.cardRects[0].left();
    for (int c = 0; c < 2; ++c) {
        hero.cardRects[c] = QRectF(grown.left() + c * step * factor, grown.top(), hero.cardRects[c].width() * factor,
                                   grown.height());
    }
    hero.cardsBox = grown;
    // The seat's region was framed around the smaller cards, so it is extended at the top and
    // sides. The bottom has not moved and needs no room.
    hero.region = hero.region.united(grown.adjusted(-4 * scale, -4 * scale, 4 * scale, 0)).intersected(view);
}

// Fills each drawn hole card's part in view and empties the boxes of cards not
// drawn.
void markCardsInView(TableScene &scene, double headerBottom)
{
    // The header bar is painted over the table, so what lies above its lower edge is not in view.
    // cardRects keep the whole cards for drawing; only cardBoxes are cut.
    const QRectF view(0, headerBottom, scene.size.width(), scene.size.height() - headerBottom);
    for (SeatScene &seat : scene.seats) {
        if (!seat.occupied || seat.folded) {
            seat.cardRects[0] = seat.cardRects[1] = seat.cardBoxes[0] = seat.cardBoxes[1] = QRectF();
            continue;
        }
        for (int c = 0; c < 2; ++c) {
            QRectF box = seat.cardRects[c];
            // The right card is painted over the left one: with the left card from 0 to 50 and the
            // right one starting at 40, the left box ends at 40. Cards that stand apart are left
            // whole.
            if (c == 0 && seat.cardRects[1].left() < box.right())
                box.setRight(seat.cardRects[1].left());
            for (const QRectF &cover : {seat.plateBox, seat.avatarBox}) {
                // A plate or picture that begins below the card's top hides the card from there
                // down: a card from 50 to 120 under a plate at 110 gets a box ending at 110. The
                // cut runs across the full width even if the cover reaches only part of it.
                if (!cover.isNull() && cover.intersects(box) && cover.top() > box.top())
                    box.setBottom(std::min(box.bottom(), cover.top()));
            }
            seat.cardBoxes[c] = box.intersected(view);
        }
    }
}

} // namespace

// Sets are ranges of seeds, tested from the highest start downwards, so the constants must rise in
// the order of the tests. A seed below widenedFirstSeed, 0 included, is classic.
TableSet TableRenderer::setOf(quint64 seed)
{
    return seed >= boxedFirstSeed           ? TableSet::boxed
           : seed >= platedFirstSeed        ? TableSet::plated
           : seed >= broadFirstSeed         ? TableSet::broad
           : seed >= cardsReservedFirstSeed ? TableSet::cardsReserved
           : seed >= cardsFirstSeed       ? TableSet::cards
           : seed >= reservedFirstSeed    ? TableSet::reserved
           : seed >= widenedFirstSeed     ? TableSet::widened
                                          : TableSet::classic;
}

// The counterpart of setOf(): the seed returned here lies at the start of the range that maps back
// to `set`. A new set needs an entry in both functions and a name in setNames.
quint64 TableRenderer::firstSeedOf(TableSet set)
{
    switch (set) {
    case TableSet::classic:
        // Classic seeds are counted from 1, although setOf() accepts 0 as well.
        return 1;
    case TableSet::widened:
        return widenedFirstSeed;
    case TableSet::reserved:
        return reservedFirstSeed;
    case TableSet::cards:
        return cardsFirstSeed;
    case TableSet::cardsReserved:
        return cardsReservedFirstSeed;
    case TableSet::broad:
        return broadFirstSeed;
    case TableSet::plated:
        return platedFirstSeed;
    case TableSet::boxed:
        return boxedFirstSeed;
    }
    return 1;
}

namespace {
// One table for both directions, so nameOf() and setNamed() cannot disagree. The names are written
// into truthJson(), and changing one would break the link to files already written.
const std::array<std::pair<TableSet, const char *>, 8> setNames{{{TableSet::classic, "classic"},
                                                                  {TableSet::widened, "widened"},
                                                                  {TableSet::reserved, "reserved"},
                                                                  {TableSet::cards, "cards"},
                                                                  {TableSet::cardsReserved, "cardsReserved"},
                                                                  {TableSet::broad, "broad"},
                                                                  {TableSet::plated, "plated"},
                                                                  {TableSet::boxed, "boxed"}}};
} // namespace

// A set without a row gives an empty string.
QString TableRenderer::nameOf(TableSet set)
{
    for (const auto &[named, name] : setNames) {
        if (named == set)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact, including upper and lower case: "cardsReserved" is found, "cardsreserved" is
// not.
std::optional<TableSet> TableRenderer::setNamed(QStringView name)
{
    for (const auto &[set, setName] : setNames) {
        if (name == QLatin1String(setName))
            return set;
    }
    return std::nullopt;
}

// Ties each family to its package, the set that introduced it and its kind. makeScene() filters on
// set and kind, while missingFonts() demands all of them. The symbol face carries the
// cardsReserved set, which makeScene()'s text filter never admits, so it serves for suits and not
// for names or amounts.
const std::vector<TableRenderer::FontFace> &TableRenderer::fontFaces()
{
    using F = FontFace;
    const TableSet classic = TableSet::classic, widened = TableSet::widened, reserved = TableSet::reserved,
                   broad = TableSet::broad;
    // Within a set and kind the order is the order scenes pick from: a new face
    // goes after the faces of its set and kind, never between them.
    static const std::vector<FontFace> faces{
        {QStringLiteral("DejaVu Sans"), QStringLiteral("fonts-dejavu-core"), classic, F::sans},
        {QStringLiteral("Liberation Sans"), QStringLiteral("fonts-liberation2"), classic, F::sans},
        {QStringLiteral("Open Sans"), QStringLiteral("fonts-open-sans"), classic, F::sans},
        {QStringLiteral("Roboto"), QStringLiteral("fonts-roboto"), classic, F::sans},
        {QStringLiteral("Roboto Condensed"), QStringLiteral("fonts-roboto"), classic, F::sans},
        {QStringLiteral("DejaVu Serif"), QStringLiteral("fonts-dejavu-core"), classic, F::serif},
        {QStringLiteral("Liberation Serif"), QStringLiteral("fonts-liberation2"), classic, F::serif},
        {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("fonts-dejavu-core"), classic, F::mono},
        {QStringLiteral("Liberation Mono"), QStringLiteral("fonts-liberation2"), classic, F::mono},
        {QStringLiteral("Noto Sans"), QStringLiteral("fonts-noto-core"), widened, F::sans},
        {QStringLiteral("Lato"), QStringLiteral("fonts-lato"), widened, F::sans},
        {QStringLiteral("Cantarell"), QStringLiteral("fonts-cantarell"), widened, F::sans},
        {QStringLiteral("Cabin"), QStringLiteral("fonts-cabin"), widened, F::sans},
        {QStringLiteral("Carlito"), QStringLiteral("fonts-crosextra-carlito"), widened, F::sans},
        {QStringLiteral("Noto Serif"), QStringLiteral("fonts-noto-core"), widened, F::serif},
        {QStringLiteral("Fira Code"), QStringLiteral("fonts-firacode"), widened, F::mono},
        {QStringLiteral("Hack"), QStringLiteral("fonts-hack"), widened, F::mono},
        {QStringLiteral("Inter"), QStringLiteral("fonts-inter"), reserved, F::sans},
        {QStringLiteral("Karla"), QStringLiteral("fonts-karla"), reserved, F::sans},
        {QStringLiteral("PT Sans"), QStringLiteral("fonts-paratype"), reserved, F::sans},
        {QStringLiteral("Go"), QStringLiteral("fonts-go"), reserved, F::sans},
        {QStringLiteral("Clear Sans"), QStringLiteral("fonts-clear-sans"), reserved, F::sans},
        {QStringLiteral("Manrope"), QStringLiteral("fonts-manrope"), reserved, F::sans},
        {QStringLiteral("Roboto Slab"), QStringLiteral("fonts-roboto-slab"), reserved, F::serif},
        {QStringLiteral("PT Serif"), QStringLiteral("fonts-paratype"), reserved, F::serif},
        {QStringLiteral("JetBrains Mono"), QStringLiteral("fonts-jetbrains-mono"), reserved, F::mono},
        {QStringLiteral("Go Mono"), QStringLiteral("fonts-go"), reserved, F::mono},
        {QStringLiteral("Arimo"), QStringLiteral("fonts-croscore"), broad, F::sans},
        {QStringLiteral("Oxygen-Sans"), QStringLiteral("fonts-oxygen"), broad, F::sans},
        {QStringLiteral("Quicksand"), QStringLiteral("fonts-quicksand"), broad, F::sans},
        {QStringLiteral("B612"), QStringLiteral("fonts-b612"), broad, F::sans},
        {QStringLiteral("League Spartan"), QStringLiteral("fonts-league-spartan"), broad, F::sans},
        {QStringLiteral("OSP-DIN"), QStringLiteral("fonts-opendin"), broad, F::sans},
        {QStringLiteral("Andika"), QStringLiteral("fonts-sil-andika"), broad, F::sans},
        {QStringLiteral("Play"), QStringLiteral("fonts-play"), broad, F::sans},
        {QStringLiteral("Dosis"), QStringLiteral("fonts-dosis"), broad, F::sans},
        {QStringLiteral("Linux Biolinum O"), QStringLiteral("fonts-linuxlibertine"), broad, F::sans},
        {QStringLiteral("Tinos"), QStringLiteral("fonts-croscore"), broad, F::serif},
        {QStringLiteral("Caladea"), QStringLiteral("fonts-crosextra-caladea"), broad, F::serif},
        {QStringLiteral("Linux Libertine O"), QStringLiteral("fonts-linuxlibertine"), broad, F::serif},
        {QStringLiteral("Cousine"), QStringLiteral("fonts-croscore"), broad, F::mono},
        {QStringLiteral("Inconsolata"), QStringLiteral("fonts-inconsolata"), broad, F::mono},
        {QStringLiteral("Anonymous Pro"), QStringLiteral("fonts-anonymous-pro"), broad, F::mono},
        {QStringLiteral("mononoki"), QStringLiteral("fonts-mononoki"), broad, F::mono},
        {QStringLiteral("B612 Mono"), QStringLiteral("fonts-b612"), broad, F::mono},
        {QStringLiteral("Oxygen Mono"), QStringLiteral("fonts-oxygen"), broad, F::mono},
        // Suit glyphs only the held-back decks draw.
        {QStringLiteral("Noto Sans Symbols2"), QStringLiteral("fonts-noto-core"), TableSet::cardsReserved, F::sans},
    };
    return faces;
}

QStringList TableRenderer::fontFamilies()
{
    QStringList families;
    for (const FontFace &face : fontFaces())
        families << face.family;
    return families;
}

// Asks Qt for the installed families, which needs a running QGuiApplication; the other overload
// works on a given list and needs none.
QString TableRenderer::missingFonts()
{
    return missingFonts(QFontDatabase::families());
}

// An empty result means nothing is missing. Otherwise the message names all absent families at
// once, each with its package, so they can be installed in one go.
QString TableRenderer::missingFonts(const QStringList &installed)
{
    QStringList missing;
    for (const FontFace &face : fontFaces()) {
        // The whole family name must match, since this is also the name QFont is given later.
        if (!installed.contains(face.family))
            missing << QStringLiteral("\"%1\" (Debian package %2)").arg(face.family, face.package);
    }
    if (missing.isEmpty())
        return {};
    return QStringLiteral("The table renderer needs font families that are not installed: %1. "
                          "tools/install-deps installs them.")
        .arg(missing.join(QStringLiteral(", ")));
}

// Builds the complete scene in an order that matters: looks and fonts first, then texts, then
// sizes measured from those texts, then seats, board and button, and at last the layout and boxes
// derived from the final places. It needs the listed fonts, because text widths shape the plates
// and with them most of the geometry.
TableScene TableRenderer::makeScene(quint64 seed)
{
    Random random(seed);
    TableScene scene;
    scene.seed = seed;
    scene.set = setOf(seed);
    // What the classic set does not have is decided from a stream of its own,
    // so a classic seed's stream, and its table, stay as they were; the card
    // sets' decks and card layouts likewise come from a third stream.
    const bool cardSet = scene.set == TableSet::cards || scene.set == TableSet::cardsReserved;
    // The card sets have no text looks of their own: they borrow those of the widened set and the
    // reserved set, and add decks and card layouts on top.
    const TableSet looksSet = scene.set == TableSet::cards           ? TableSet::widened
                              : scene.set == TableSet::cardsReserved ? TableSet::reserved
                                                                     : scene.set;
    // True for any set but the classic one, not just for the set of that name.
    const bool widened = looksSet != TableSet::classic;
    const bool reserved = looksSet == TableSet::reserved;
    const bool plated = looksSet == TableSet::plated;
    const bool boxed = looksSet == TableSet::boxed;
    // Each stream starts from the seed combined with another constant, so the streams do not
    // follow each other. A new feature that draws from `looks` leaves everything taken from
    // `random` unchanged.
    Random looks(seed ^ 0xA3C59AC2F1E4D7B5ull);
    Random cardLooks(seed ^ 0x1F83D9ABFB41BD6Bull);
    // scene.deck stays empty for the other sets, and that is how render() tells which card drawing
    // to use.
    if (cardSet)
        scene.deck = makeDeck(cardLooks, scene.set == TableSet::cardsReserved);
    static const std::vector<QSize> sizes{QSize(1280, 720),  QSize(1366, 768),  QSize(1440, 810),
                                          QSize(1600, 900),  QSize(1920, 1080), QSize(2560, 1440)};
    scene.size = random.pick(sizes);
    const double width = scene.size.width(), height = scene.size.height();
    // Layout units: 1 at a height of 720, varied by a factor of 0.95 to 1.1. At 1080 lines it lies
    // between 1.425 and 1.65, while render() uses a plain 1.5, so sizes computed here and there
    // differ slightly on purpose of the scene's own variation.
    const double scale = height / 720.0 * random.uniform(0.95, 1.1);

    static const std::vector<QColor> felts{QColor(24, 92, 52),  QColor(16, 62, 38), QColor(22, 60, 112),
                                           QColor(120, 28, 36), QColor(70, 72, 78), QColor(72, 42, 96),
                                           QColor(16, 92, 96)};
    scene.felt = jitter(random, pickSplit<QColor>(random, felts, {QColor(22, 60, 112), QColor(72, 42, 96)}), 10);
    scene.background = jitter(random, QColor(18, 18, 24), 8);
    scene.rim = jitter(random, random.chance(0.5) ? QColor(60, 38, 24) : QColor(34, 34, 38), 8);

    std::vector<QString> sans, serif, mono;
    // The broad set adds its own faces to the widened set's; no earlier set
    // draws them, so an earlier seed picks from the lists it always had.
    for (const FontFace &face : fontFaces()) {
        // Reserved tables use reserved faces alone, which no other set uses for text. The rest
        // start with the classic faces and add the widened ones, and from the broad set on the
        // broad ones too.
        const bool drawn = reserved ? face.set == TableSet::reserved
                                    : face.set == TableSet::classic || (widened && face.set == TableSet::widened)
                                          || ((looksSet == TableSet::broad || plated || boxed) && face.set == TableSet::broad);
        if (drawn)
            (face.kind == FontFace::sans ? sans : face.kind == FontFace::serif ? serif : mono).push_back(face.family);
    }
    // Sans 55 percent, serif 25 and monospaced 20, then an even choice within the kind. Two draws
    // per call.
    auto family = [&] {
        const double kind = random.unit();
        return random.pick(kind < 0.55 ? sans : kind < 0.8 ? serif : mono);
    };
    // The fonts form a chain from name to stack to bet to pot, each usually taking over the one
    // before, so most tables mix few families and some mix several.
    scene.nameFamily = family();
    scene.stackFamily = random.chance(0.7) ? scene.nameFamily : family();
    scene.betFamily = random.chance(0.6) ? scene.stackFamily : family();
    scene.potFamily = random.chance(0.6) ? scene.betFamily : family();
    scene.nameBold = random.chance(0.4);
    scene.stackBold = random.chance(0.4);
    scene.betBold = random.chance(0.5);
    scene.namePixels = int(std::lround(random.uniform(12, 18) * scale));
    scene.stackPixels = int(std::lround(random.uniform(12, 18) * scale));
    scene.betPixels = int(std::lround(random.uniform(12, 16) * scale));
    scene.potPixels = int(std::lround(random.uniform(13, 20) * scale));
    scene.blindsPixels = int(std::lround(random.uniform(12, 16) * scale));
    scene.centredPlateText = random.chance(0.75);

    static const std::vector<QColor> betColours{QColor(255, 255, 255), QColor(250, 230, 120), QColor(210, 232, 255),
                                                QColor(236, 236, 236)};
    scene.betColour = jitter(random, random.pick(betColours), 6);
    scene.potColour = jitter(random, random.pick(betColours), 6);
    static const std::vector<QColor> backs{QColor(170, 30, 40), QColor(30, 60, 160), QColor(30, 110, 60),
                                           QColor(60, 60, 70)};
    scene.cardBack = jitter(random, random.pick(backs), 10);

    // Money: how this client writes amounts, and the stakes.
    Money money;
    // Half the tables group with commas, a quarter with points and a quarter not at all.
    const double styleRoll = random.unit();
    money.style = styleRoll < 0.5 ? NumberStyle::commaThousands
                  : styleRoll < 0.75 ? NumberStyle::pointThousands
                                     : NumberStyle::plain;
    static const std::vector<double> bigBlinds{0.02, 0.05, 0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 400, 1000, 2000};
    const double bigBlind = random.pick(bigBlinds);
    // Stakes below one unit need decimals; a quarter of the larger ones get them too. The chance
    // is drawn only for those larger stakes.
    money.decimals = bigBlind < 1 || random.chance(0.25) ? 2 : 0;
    const double currencyRoll = random.unit();
    QString currency = currencyRoll < 0.12 ? QStringLiteral("$") : currencyRoll < 0.2 ? QStringLiteral("€") : QString();
    bool stacksWithCurrency = !currency.isEmpty() && random.chance(0.5);
    // The choices above were already drawn from `random` and are replaced here from `looks`, so
    // the first stream takes the same steps for all sets.
    if (widened) {
        const double roll = looks.unit();
        currency = roll < 0.2 ? QStringLiteral("$") : roll < 0.3 ? QStringLiteral("€") : roll < 0.36 ? QStringLiteral("£")
                                                                                               : QString();
        stacksWithCurrency = !currency.isEmpty() && looks.chance(0.7);
        money.suffixes = looks.chance(0.3);
    }
    // Rounds to the smallest unit this table can write and never goes below one of them, so no
    // stack or bet reads as zero. With a big blind of 5 and no decimals, 2.5 big blinds are 12.5
    // and become 13.
    auto amount = [&](double inBigBlinds) {
        const double step = money.decimals > 0 ? 0.01 : 1;
        const double value = std::max(step, std::round(inBigBlinds * bigBlind / step) * step);
        return money.format(value);
    };

    // Plates.
    const bool lightPlates = random.chance(0.4);
    static const std::vector<QColor> darkPlates{QColor(28, 30, 36), QColor(40, 40, 48), QColor(20, 20, 20),
                                                QColor(46, 34, 30)};
    static const std::vector<QColor> lightPlateColours{QColor(232, 232, 228), QColor(210, 216, 222),
                                                       QColor(245, 238, 222), QColor(196, 200, 196)};
    // Plate, name and stack colours are chosen for the same polarity: dark plates with light text
    // or the reverse. Later branches that change the plate have to change the text colours along
    // with it.
    QColor plate = jitter(random, random.pick(lightPlates ? lightPlateColours : darkPlates), 6);
    QColor nameOnPlate = lightPlates ? jitter(random, QColor(24, 24, 28), 12)
                                           : jitter(random, random.chance(0.7) ? QColor(236, 236, 236)
                                                                               : QColor(226, 222, 170), 8);
    static const std::vector<QColor> stacksOnDark{QColor(120, 220, 120), QColor(240, 200, 80), QColor(236, 236, 236),
                                                  QColor(150, 200, 255)};
    static const std::vector<QColor> stacksOnLight{QColor(20, 100, 30), QColor(20, 20, 20), QColor(130, 40, 40),
                                                   QColor(30, 50, 130)};
    QColor stackOnPlate = jitter(random, random.pick(lightPlates ? stacksOnLight : stacksOnDark), 8);
    // One decision for the whole table, since a picture on the plate widens all the plates.
    const bool avatars = random.chance(0.25);

    // The looks the classic set lacks.
    bool avatarsBeside = false;
    bool stackAboveName = false, onlyLowerSeats = false, stackPills = false;
    double actionChance = 0;
    if (widened) {
        const double effect = looks.unit();
        scene.textEffect = effect < 0.55 ? TextEffect::plain : effect < 0.78 ? TextEffect::outlined : TextEffect::shadowed;
        scene.effectColour = jitter(looks, QColor(12, 12, 14), 8);
        if (looks.chance(0.14)) {
            // Low contrast: olive and khaki on green.
            scene.felt = jitter(looks, QColor(30, 92, 44), 8);
            plate = jitter(looks, QColor(34, 72, 38), 6);
            nameOnPlate = jitter(looks, QColor(150, 150, 72), 8);
            stackOnPlate = jitter(looks, QColor(176, 168, 96), 8);
            scene.betColour = jitter(looks, QColor(160, 160, 80), 8);
        }
        // The two kinds of picture exclude each other: one beside the plate is considered only if
        // none is drawn on it.
        avatarsBeside = !avatars && looks.chance(0.25);
        stackAboveName = looks.chance(0.35);
        onlyLowerSeats = looks.chance(0.5);
        // Labels appear on six tables in ten, and there each occupied seat has a 30 percent chance
        // of one.
        actionChance = looks.chance(0.6) ? 0.3 : 0;
        scene.actionFamily = looks.pick(sans);
    }
    if (reserved) {
        static const std::vector<QColor> reservedFelts{QColor(44, 46, 50), QColor(12, 58, 78), QColor(86, 58, 34),
                                                       QColor(30, 40, 70)};
        if (looks.chance(0.45))
            scene.felt = jitter(looks, looks.pick(reservedFelts), 8);
        // One roll divides the tables into translucent, shaded and flat plates, so no two of the
        // flags are set together.
        const double theme = looks.unit();
        scene.translucentPlates = theme < 0.3;
        scene.gradientPlates = theme >= 0.3 && theme < 0.6;
        // A pill holds the stack under the name, which rules out tables that print the stack on
        // top.
        stackPills = !stackAboveName && looks.chance(0.35);
    }
    // Other kinds of plate for tuning, none of them the reserved set's.
    bool stackBands = false, stackTabs = false;
    QColor stackBoxTone;
    if (plated) {
        const double theme = looks.unit();
        // The roll gives 25 percent side-shaded, 25 glossy and 20 translucent plates; the
        // remaining 30 stay flat.
        scene.sideShadedPlates = theme < 0.25;
        scene.glossyPlates = theme >= 0.25 && theme < 0.5;
        scene.translucentPlates = theme >= 0.5 && theme < 0.7;
        // How much of the plate's own colour is kept when render() mixes in the felt, about 0.65
        // to 0.84.
        scene.plateShare = looks.uniform(165, 215) / 255;
        // Bands and tabs lie under the name, so they need the usual order of the lines. Each takes
        // 30 percent and they never occur together.
        if (!stackAboveName) {
            const double box = looks.unit();
            stackBands = box < 0.3;
            stackTabs = box >= 0.3 && box < 0.6;
        }
        stackBoxTone = lightPlates ? plate.darker(looks.chance(0.5) ? 118 : 135)
                                   : looks.chance(0.6) ? plate.darker(170) : plate.lighter(150);
        static const std::vector<QColor> platedFelts{QColor(20, 70, 64), QColor(96, 20, 30), QColor(34, 24, 48),
                                                     QColor(52, 86, 40)};
        if (looks.chance(0.35))
            scene.felt = jitter(looks, looks.pick(platedFelts), 8);
    }

    // Made from the same fonts render() will use; the plate, the bet zone and the text boxes are
    // all sized from these metrics.
    const QFontMetricsF nameMetrics(textFont(scene.nameFamily, scene.namePixels, scene.nameBold));
    const QFontMetricsF stackMetrics(textFont(scene.stackFamily, scene.stackPixels, scene.stackBold));
    const QFontMetricsF betMetrics(textFont(scene.betFamily, scene.betPixels, scene.betBold));
    // Boxes that fit their texts closely: a pixel to a third of the digits'
    // height of padding, square or slightly rounded, of a tone near the
    // plate's, further from it, or of the other polarity with the stack in
    // its own colour.
    if (boxed) {
        // Cuts down the tables with the stack on top, because stack boxes are made only for the
        // usual order and would otherwise be rarer.
        stackAboveName = stackAboveName && looks.chance(0.3);
        auto closeBox = [&](double inkHeight, const QColor &fill) {
            TextBox box;
            box.fill = fill;
            // The lower bound of 1 in max() keeps the range valid for digits less than three
            // pixels high.
            box.across = looks.uniform(1, std::max(1.0, inkHeight / 3));
            box.down = looks.uniform(1, std::max(1.0, inkHeight / 3));
            // The radius is a fraction of the finished box: digits 12 high with 2 of padding above
            // and below make 16, and so a radius of 1.28 to 3.2.
            box.radius = looks.chance(0.5) ? 0 : looks.uniform(0.08, 0.2) * (inkHeight + 2 * box.down);
            // The border moves away from the fill, darker on light boxes and lighter on dark ones,
            // so it can be seen on both.
            if (looks.chance(0.4))
                box.border = fill.lightness() > 128 ? fill.darker(150) : fill.lighter(180);
            return box;
        };
        const double tone = looks.unit();
        QColor fill;
        if (tone < 0.35) {
            fill = lightPlates ? plate.darker(looks.integer(106, 115)) : plate.lighter(looks.integer(125, 160));
        } else if (tone < 0.7) {
            fill = lightPlates ? plate.darker(looks.integer(130, 150)) : plate.lighter(looks.integer(220, 300));
        } else {
            fill = lightPlates ? jitter(looks, looks.chance(0.5) ? QColor(30, 32, 38) : QColor(24, 70, 44), 8)
                               : jitter(looks, looks.chance(0.5) ? QColor(232, 232, 226) : QColor(250, 214, 90), 8);
            // The box now has the opposite polarity of the plate, so the stack's colour comes from
            // the other list; the old one would fade into the box.
            stackOnPlate = jitter(looks, looks.pick(lightPlates ? stacksOnDark : stacksOnLight), 8);
        }
        if (!stackAboveName) {
            scene.stackBoxes = closeBox(stackMetrics.capHeight(), fill);
            // Decides whether the plate ends below the name with the box on the felt under it, or
            // the box lies on the plate.
            scene.stackBoxesUnder = looks.chance(0.5);
        }
        if (looks.chance(0.4))
            scene.betBoxes = closeBox(betMetrics.capHeight(), jitter(looks, scene.felt.darker(looks.integer(160, 260)), 6));
    }

    // Three entries of twelve each for six and nine seats make those a quarter of the tables each;
    // the other sizes share the rest.
    static const std::vector<int> seatCounts{2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 9, 9};
    const int seatCount = random.pick(seatCounts);
    const double betStyle = random.unit(); // < 0.5 toward the centre, then above, below, beside
    const int dealer = random.integer(0, seatCount - 1);
    for (int k = 0; k < seatCount; ++k) {
        SeatScene seat;
        // Seat 0 is the hero at the bottom and always taken; later code reads its cards without
        // looking for it elsewhere.
        seat.occupied = k == 0 || random.chance(0.82);
        if (seat.occupied) {
            seat.name = makeName(random);
            seat.stack = (stacksWithCurrency ? currency : QString()) + amount(random.uniform(8, 250));
            if (random.chance(0.5)) {
                static const std::vector<double> sizes{1, 2, 2.5, 3, 4, 6, 8.5, 12, 20, 35, 60};
                seat.bet = (stacksWithCurrency ? currency : QString()) + amount(random.pick(sizes));
            }
            seat.folded = k != 0 && random.chance(0.25);
            seat.faceUp = k == 0 && random.chance(0.85);
            // A hero whose cards are not shown counts as folded, so the hero's backs are never
            // drawn. The other players, in turn, show only backs unless dealHands() says
            // otherwise.
            seat.folded = seat.folded || (k == 0 && !seat.faceUp);
            seat.cards[0] = cardLabel(random);
            // Repeats until the two cards differ. This looks at one hand alone; in card sets
            // dealHands() replaces the cards from a full deck.
            do {
                seat.cards[1] = cardLabel(random);
            } while (seat.cards[1] == seat.cards[0]);
        }
        seat.plate = plate;
        seat.nameColour = nameOnPlate;
        seat.stackColour = stackOnPlate;
        // The player to act is often highlighted with a plate of another tone.
        if (seat.occupied && random.chance(0.12)) {
            seat.plate = lightPlates ? jitter(random, QColor(250, 214, 90), 8) : jitter(random, QColor(40, 96, 60), 8);
        }
        seat.avatar = avatars && seat.occupied;
        // makeName() has already run, so `random` has moved on by the same amount whether or not
        // its name is replaced.
        if (seat.occupied && widened && looks.chance(0.3))
            seat.name = makeOddName(looks);
        if (seat.occupied && avatarsBeside)
            seat.avatarStyle = AvatarStyle::beside;
        else if (seat.avatar)
            seat.avatarStyle = AvatarStyle::onPlate;
        seat.stackPill = stackPills;
        seat.stackBand = stackBands;
        seat.stackTab = stackTabs;
        seat.stackBox = stackBoxTone;
        // On tables without labels the chance is 0: the draw is taken but never succeeds.
        if (seat.occupied && looks.chance(actionChance)) {
            static const std::vector<QString> actions{
                QStringLiteral("Fold"),  QStringLiteral("Check"),  QStringLiteral("Call"),
                QStringLiteral("Bet"),   QStringLiteral("Raise"),  QStringLiteral("All-In"),
                QStringLiteral("Winner"), QStringLiteral("Sitting Out")};
            seat.action = looks.pick(actions);
            if (seat.action == u"Fold" || seat.action == u"Sitting Out") {
                // The label takes the cards away from the other players, but not from the hero,
                // whose own state is set back to holding cards.
                seat.folded = k != 0;
                if (seat.action == u"Sitting Out")
                    seat.bet.reset();
            }
        }
        scene.seats.push_back(seat);
    }
    // Stays empty outside the card sets, and there layBoard(), its one reader, is not called.
    std::vector<QString> stock;
    if (cardSet)
        stock = dealHands(cardLooks, scene);

    // Plates share one size per table, wide enough for the longest text.
    const double hpad = 8 * scale, vpad = 4 * scale;
    // Short names still get a plate of at least 90 units; beyond that the longest name or stack on
    // the table decides for all seats.
    double textWidth = 90 * scale;
    for (const SeatScene &seat : scene.seats) {
        textWidth = std::max({textWidth, nameMetrics.horizontalAdvance(seat.name),
                              stackMetrics.horizontalAdvance(seat.stack)});
    }
    // Two text lines, the padding above and below, and one unit between the lines.
    const double plateHeight = 2 * vpad + nameMetrics.height() + stackMetrics.height() + scale;
    const double avatarSide = avatars ? plateHeight - 4 * scale : 0;
    const double plateWidth = textWidth + 2 * hpad + (avatars ? avatarSide + 4 * scale : 0);
    double cardHeight = plateHeight * random.uniform(1.0, 1.3);
    double cardWidth = cardHeight * 0.7;
    // Card models need hole cards whose rank and suit stay in view: larger
    // cards, side by side or overlapping, tucked under the plate at most by
    // what every face leaves blank.
    double holeStep = 0, holeTuck = 0;
    if (cardSet) {
        // Replaces the smaller cards drawn above. Sizes are counted in plate heights, so cards and
        // texts grow together.
        cardHeight = plateHeight * cardLooks.uniform(1.35, 1.9);
        cardWidth = cardHeight * cardLooks.uniform(0.66, 0.74);
        // An index face's rank and a centre face's big suit span the card: the
        // right card must leave them in view.
        holeStep = cardWidth * cardLooks.uniform(scene.deck->face == CardFace::index    ? 0.94
                                                 : scene.deck->face == CardFace::centre ? 0.86
                                                                                         : 0.62,
                                                 1.08);
        // On the upright faces the lowest mark ends at 0.78 of the height, the big suit of the
        // centre face (0.45 + 0.33). Hiding up to 0.16 at the bottom therefore leaves it in view.
        holeTuck = cardHeight * cardLooks.uniform(0.0, 0.16);
    }
    // Sized for a long amount with one digit to spare and not for the seat's own bet, so all zones
    // on a table are equally wide and the region does not give away how large the bet is.
    const double betZoneWidth = betMetrics.height() * 1.2 + 6 * scale
        + betMetrics.horizontalAdvance(currency + money.format(88888.88) + QStringLiteral("0"));
    const double betZoneHeight = betMetrics.height() + 6 * scale;
    if (widened) {
        // Action labels fill the cards' visible part above the plate and are no
        // wider than the plate's neighbourhood.
        const double visible = cardHeight - plateHeight * 0.45 - 2 * scale;
        scene.actionPixels = int(std::lround(scene.namePixels * looks.uniform(1.3, 1.8)));
        // Shrinks the label until it fits, measured with "Sitting Out" as the longest of the
        // labels; the others then fit too. It stops at 8 pixels even if the text is still too
        // large.
        while (scene.actionPixels > 8) {
            const QFontMetricsF metrics(textFont(scene.actionFamily, scene.actionPixels, true));
            if (metrics.height() <= visible * 1.1 && metrics.horizontalAdvance(QStringLiteral("Sitting Out")) <= plateWidth * 1.2)
                break;
            --scene.actionPixels;
        }
    }
    const QFontMetricsF actionMetrics(textFont(scene.actionFamily, scene.actionPixels, true));

    // The window's header bar with the blinds covers the top of the frame.
    const double headerBottom = 16 * scale + QFontMetricsF(textFont(scene.nameFamily, scene.blindsPixels, false)).height();
    // Seats stand on an ellipse round this point. Tables with small cards place it a little above
    // the middle of the frame.
    const QPointF centre(width / 2, height * (cardSet ? 0.5 : 0.48));
    const double rx = width * random.uniform(0.34, 0.39);
    double ry = height * random.uniform(0.32, 0.345);
    if (cardSet) {
        // The top seat's cards stay below the header bar, and a seat's cards
        // below the plate of the seat above it: the cards shrink until they
        // fit the room between the two.
        for (int round = 0; round < 5; ++round) {
            const double avatarReach = avatarsBeside ? plateHeight * 1.2 + 3 * scale : 0;
            // Moves the top seat down just far enough for its cards. With the centre at 360, a
            // plate of 40, a tuck of 5, cards of 70 and a header ending at 40, at scale 1, ry is
            // at most 360 - 20 + 5 - 70 - 40 - 8 = 227. It can only fall from round to round.
            ry = std::min(ry, centre.y() - plateHeight / 2 + holeTuck - cardHeight - headerBottom - 8 * scale);
            double room = cardHeight;
            for (int upper = 0; upper < seatCount; ++upper) {
                for (int lower = 0; lower < seatCount; ++lower) {
                    // The angles are those of the placing loop below and must match it. y grows
                    // downwards, so a larger sine means a lower seat.
                    const double au = M_PI / 2 + 2 * M_PI * upper / seatCount;
                    const double al = M_PI / 2 + 2 * M_PI * lower / seatCount;
                    const double apart = ry * (std::sin(al) - std::sin(au));
                    const double xu = rx * std::cos(au), xl = rx * std::cos(al);
                    const double cardsHalf = (cardWidth + holeStep) / 2 + 4 * scale;
                    // Whether the lower seat's cards would lie beneath the upper seat's plate or
                    // the picture on its left. Seats that do not overlap sideways cannot touch and
                    // put no limit on each other.
                    const bool under = xl + cardsHalf > xu - plateWidth / 2 - avatarReach
                                       && xl - cardsHalf < xu + plateWidth / 2;
                    // Pairs in one row, or with the roles reversed, are skipped. The room runs
                    // from the upper plate's bottom to the lower plate's top plus the tuck: one
                    // plate height less than the distance of the centres, or 1.1 with pictures,
                    // which reach 0.6 below their centre.
                    if (apart > plateHeight && under)
                        room = std::min(room, apart - plateHeight * (avatarsBeside ? 1.1 : 1) + holeTuck - 4 * scale);
                }
            }
            if (room >= cardHeight)
                break;
            // Dropping the pictures frees room, so the next round measures again before any
            // shrinking. The seats' styles must follow, or render() would still draw them.
            if (room < plateHeight * 1.15 && avatarsBeside) {
                // Too little room for readable cards: the pictures go instead.
                avatarsBeside = false;
                for (SeatScene &seat : scene.seats) {
                    if (seat.avatarStyle == AvatarStyle::beside)
                        seat.avatarStyle = AvatarStyle::none;
                }
                continue;
            }
            // Cards are never made lower than a plate. All four measures shrink by the same
            // factor, which keeps the cards' shape, overlap and tuck; ry and the room are then
            // worked out anew.
            const double shrink = std::max(room, plateHeight) / cardHeight;
            cardHeight *= shrink;
            cardWidth *= shrink;
            holeStep *= shrink;
            holeTuck *= shrink;
        }
    }
    for (int k = 0; k < seatCount; ++k) {
        SeatScene &seat = scene.seats[std::size_t(k)];
        // Seat 0 is at the bottom and the rest follow clockwise: with four seats the order is
        // bottom, left, top, right.
        const double angle = M_PI / 2 + 2 * M_PI * k / seatCount;
        const QPointF at(centre.x() + rx * std::cos(angle), centre.y() + ry * std::sin(angle));
        seat.plateBox = centredAt(at, QSizeF(plateWidth, plateHeight));
        if (cardSet) {
            // The cards end `holeTuck` below the plate's top edge; the plate is painted later and
            // covers that strip.
            seat.cardsBox = QRectF(at.x() - (cardWidth + holeStep) / 2, seat.plateBox.top() + holeTuck - cardHeight,
                                   cardWidth + holeStep, cardHeight);
            for (int c = 0; c < 2; ++c)
                seat.cardRects[c] = QRectF(seat.cardsBox.left() + c * holeStep, seat.cardsBox.top(), cardWidth, cardHeight);
        } else {
            const double tucked = plateHeight * 0.45;
            seat.cardsBox = QRectF(at.x() - cardWidth * 0.9, seat.plateBox.top() + tucked - cardHeight, cardWidth * 1.8,
                                   cardHeight);
            // The box is 1.8 card widths wide, so this is the card's width again. The second card
            // starts 0.8 of it further right and covers a fifth of the first.
            const double drawnWidth = seat.cardsBox.width() / 1.8;
            for (int c = 0; c < 2; ++c)
                seat.cardRects[c] = QRectF(seat.cardsBox.left() + c * drawnWidth * 0.8, seat.cardsBox.top(), drawnWidth,
                                           seat.cardsBox.height());
        }

        const QPointF towardCentre = centre - at;
        BetPlacement placement;
        // The side that faces the middle of the table: a seat right of the centre has its bet on
        // its left. Seats within a pixel of the middle count as left ones and get it on the right.
        const BetPlacement beside = towardCentre.x() < -1 ? BetPlacement::left : BetPlacement::right;
        if (betStyle < 0.5) {
            // For bets toward the centre the longer direction wins, with the vertical one weighted
            // by 1.3 because the table is wider than tall.
            placement = std::abs(towardCentre.y()) * 1.3 > std::abs(towardCentre.x())
                            ? (towardCentre.y() < 0 ? BetPlacement::above : BetPlacement::below)
                            : beside;
        } else if (betStyle < 0.65) {
            placement = BetPlacement::above;
        } else if (betStyle < 0.8) {
            placement = BetPlacement::below;
        } else {
            placement = beside;
        }
        // On half of these tables only the lower seats are turned over, those whose sine is above
        // 0.3, so both orders occur in one picture.
        if (stackAboveName && (!onlyLowerSeats || std::sin(angle) > 0.3)) {
            // Seats printed the other way up: the stack over the name, the bet
            // at the seat's top edge beyond the cards.
            seat.stackAboveName = true;
            placement = BetPlacement::above;
        }
        const double gap = random.uniform(3, 10) * scale;
        if (seat.avatarStyle == AvatarStyle::beside) {
            const double side = plateHeight * 1.2;
            // A square 1.2 plate heights wide, level with the plate's middle. A null avatarBox
            // means no picture and is what later code tests.
            seat.avatarBox = QRectF(seat.plateBox.left() - 3 * scale - side, at.y() - side / 2, side, side);
        }
        auto zoneFor = [&](BetPlacement p) {
            // A bet on the plate's left stands clear of the avatar there.
            const QRectF plateBox = seat.avatarBox.isNull() ? seat.plateBox : seat.plateBox.united(seat.avatarBox);
            switch (p) {
            case BetPlacement::above:
                // Measured from the cards' top, not the plate's, or the bet would lie on the
                // cards.
                return QRectF(at.x() - betZoneWidth / 2, seat.cardsBox.top() - gap - betZoneHeight, betZoneWidth,
                              betZoneHeight);
            case BetPlacement::below:
                return QRectF(at.x() - betZoneWidth / 2, plateBox.bottom() + gap, betZoneWidth, betZoneHeight);
            case BetPlacement::left:
                return QRectF(plateBox.left() - gap - betZoneWidth, at.y() - betZoneHeight / 2, betZoneWidth,
                              betZoneHeight);
            case BetPlacement::right:
                return QRectF(plateBox.right() + gap, at.y() - betZoneHeight / 2, betZoneWidth, betZoneHeight);
            }
            return QRectF();
        };
        QRectF zone = zoneFor(placement);
        // The assignment inside the call matters: betPlacement has to name the side finally used,
        // because betLayout() aligns by it. A bet under the header moves below the plate, and one
        // past the bottom of the frame moves above; the second test also sees a bet the first has
        // just moved.
        if (zone.top() < headerBottom + 2 && placement == BetPlacement::above)
            zone = zoneFor(placement = BetPlacement::below);
        if (zone.bottom() > height - 2 && placement == BetPlacement::below)
            zone = zoneFor(placement = BetPlacement::above);
        seat.betPlacement = placement;
        seat.betZone = zone;
        // The bet's zone belongs to the region even without a bet, so a region's size says nothing
        // about whether there is one.
        QRectF framed = seat.plateBox.united(seat.cardsBox).united(seat.betZone);
        if (seat.avatarStyle == AvatarStyle::beside)
            framed = framed.united(seat.avatarBox);
        if (seat.action) {
            const QSizeF size(actionMetrics.horizontalAdvance(*seat.action), actionMetrics.height());
            // Stands just above the plate, over the cards, and is centred on the seat.
            seat.actionBox = QRectF(at.x() - size.width() / 2, seat.plateBox.top() - 2 * scale - size.height(),
                                    size.width(), size.height());
            framed = framed.united(seat.actionBox);
        }
        // Cut to the part below the header, so the blinds never get into a player's region.
        seat.region = marginAround(random, framed, scale).intersected(QRectF(0, headerBottom, width, height - headerBottom));
    }

    if (cardSet) {
        // Crowded tables put a bet where a neighbour's large cards lie: one
        // would hide the other, so that bet is left out.
        for (SeatScene &seat : scene.seats) {
            for (const SeatScene &other : scene.seats) {
                if (seat.bet && &other != &seat && other.occupied && !other.folded
                    && other.cardsBox.intersects(seat.betZone))
                    seat.bet.reset();
            }
        }
    }

    // Board and pot.
    scene.potBold = random.chance(0.5);
    const QFontMetricsF potMetrics(textFont(scene.potFamily, scene.potPixels, scene.potBold));
    static const std::vector<QString> potLabels{QStringLiteral("Pot: "), QStringLiteral("Pot "),
                                                QStringLiteral("Total pot: "), QStringLiteral("POT: "),
                                                QStringLiteral("Total Pot: ")};
    // Card sets draw all of this too and then let layBoard() replace the label, cards and boxes;
    // skipping it for them would shift the later draws of this stream.
    scene.potLabel = random.pick(potLabels);
    if (random.chance(0.9))
        scene.pot = amount(random.uniform(3, 300));
    scene.potCurrency = stacksWithCurrency || random.chance(0.3) ? currency : QString();
    scene.boardCount = std::vector<int>{0, 3, 3, 4, 5, 5}[std::size_t(random.integer(0, 5))];
    // All five cards are drawn whatever boardCount is, each different from those before it. Places
    // not filled yet hold no label and so cannot match.
    for (int c = 0; c < 5; ++c) {
        QString label;
        do {
            label = cardLabel(random);
        } while (std::find(std::begin(scene.boardCards), std::end(scene.boardCards), label) != std::end(scene.boardCards));
        scene.boardCards[c] = label;
    }
    const double boardCardHeight = 62 * scale * random.uniform(0.9, 1.15);
    const double boardCardWidth = boardCardHeight * 0.7;
    const double boardGap = 5 * scale;
    const double rowWidth = 5 * boardCardWidth + 4 * boardGap;
    const QRectF row(centre.x() - rowWidth / 2, centre.y() - boardCardHeight * 0.3, rowWidth, boardCardHeight);
    const QString potDrawn = scene.potLabel + scene.potCurrency + scene.pot.value_or(QString());
    const QSizeF potSize(potMetrics.horizontalAdvance(potDrawn), potMetrics.height());
    // Directly above the row, 8 units off, and exactly as wide as the text it will hold.
    scene.potBox = QRectF(centre.x() - potSize.width() / 2, row.top() - 8 * scale - potSize.height(), potSize.width(),
                          potSize.height());
    scene.boardBox = row;
    // Joins the row with a strip one pixel high at the pot's top. That stretches the frame up to
    // the pot text while its width still comes from the row.
    QRectF boardRegion = marginAround(random, row.united(QRectF(centre.x() - rowWidth / 2, scene.potBox.top(),
                                                                rowWidth, 1)), scale);
    {
        const double drawnWidth = scene.boardBox.height() * 0.7;
        const double drawnGap = (scene.boardBox.width() - 5 * drawnWidth) / 4;
        for (int c = 0; c < 5; ++c)
            scene.boardCardBoxes[c] = QRectF(scene.boardBox.left() + c * (drawnWidth + drawnGap), scene.boardBox.top(),
                                             drawnWidth, scene.boardBox.height());
    }
    if (cardSet) {
        // layBoard() measures the pot text and always frames it, so a card table needs an amount.
        // It comes from the card stream to leave `random` untouched.
        if (!scene.pot)
            scene.pot = amount(cardLooks.uniform(3, 300));
        boardRegion = layBoard(cardLooks, scene, stock, currency, potMetrics, centre, scale);
        // Runs after layBoard(), whose region limits the growth, and before the layout and the
        // boxes in view are taken from the seats.
        if (scene.seats[0].occupied && !scene.seats[0].folded && cardLooks.chance(0.5))
            enlargeHeroCards(cardLooks, scene, boardRegion, QRectF(0, headerBottom, width, height - headerBottom), scale);
    }

    // Blinds in the window's corner.
    const double blindsRoll = random.unit();
    const QString sb = money.format(bigBlind / 2 < 0.01 ? 0.01 : bigBlind / 2);
    const QString bb = money.format(bigBlind);
    // A tenth of the big blind, but at least the smallest amount the table writes: a big blind of
    // 0.05 gives 0.01 instead of half a cent.
    const QString ante = money.format(std::max(bigBlind / 10, money.decimals > 0 ? 0.01 : 1.0));
    const QString code = currency == u"€" ? QStringLiteral("EUR") : QStringLiteral("USD");
    // Two of the forms below always show a sign, so they need one even when the table's amounts
    // carry none.
    const QString sign = currency.isEmpty() ? QStringLiteral("$") : currency;
    // One roll picks the form. With a big blind of 0.5, two decimals with a point and no currency,
    // the third form reads "NL $0.25/$0.50 USD".
    if (blindsRoll < 0.3)
        scene.blinds = QStringLiteral("Blinds: %1/%2").arg(sb, bb);
    else if (blindsRoll < 0.45)
        scene.blinds = QStringLiteral("Blinds %1/%2 Ante %3").arg(sb, bb, ante);
    else if (blindsRoll < 0.6)
        scene.blinds = QStringLiteral("NL %1%2/%1%3 %4").arg(sign, sb, bb, code);
    else if (blindsRoll < 0.72)
        scene.blinds = QStringLiteral("%1/%2").arg(sb, bb);
    else if (blindsRoll < 0.86)
        scene.blinds = QStringLiteral("Blinds %1/%2 BB").arg(sb, bb);
    else
        scene.blinds = QStringLiteral("Stakes: %1%2/%1%3 (ante %1%4)").arg(sign, sb, bb, ante);
    const bool darkHeader = random.chance(0.6);
    scene.blindsBackground = darkHeader ? jitter(random, QColor(36, 38, 44), 8) : jitter(random, QColor(226, 226, 220), 8);
    scene.blindsColour = darkHeader ? jitter(random, QColor(230, 230, 230), 10) : jitter(random, QColor(30, 30, 34), 10);
    const QFontMetricsF blindsMetrics(textFont(scene.nameFamily, scene.blindsPixels, false));
    // As wide as the text itself; the 8 units above it are matched by 8 below when headerBottom is
    // worked out.
    scene.blindsBox = QRectF(10 * scale, 8 * scale, blindsMetrics.horizontalAdvance(scene.blinds), blindsMetrics.height());

    // A dealer button where it covers no seat's region.
    for (int attempt = 0; attempt < 6 && !scene.dealerButton; ++attempt) {
        const SeatScene &owner = scene.seats[std::size_t(dealer)];
        const double side = 18 * scale;
        const QPointF plateCentre = owner.plateBox.center();
        const QPointF toward = centre - plateCentre;
        // Never zero, since the plates stand on an ellipse with the centre inside.
        const double length = std::hypot(toward.x(), toward.y());
        // Each try moves the button further in, from 1 to 2.5 times the first distance. If all six
        // places touch a region, the scene simply has no button and render() draws none.
        const double reach = (owner.plateBox.width() / 2 + side) * (1 + 0.3 * attempt);
        const QPointF at = plateCentre + toward / length * reach + QPointF(random.uniform(-20, 20) * scale, 0);
        const QRectF button = centredAt(at, QSizeF(side, side));
        bool free = !button.intersects(boardRegion);
        for (const SeatScene &seat : scene.seats)
            free = free && !button.intersects(seat.region);
        if (free)
            scene.dealerButton = button;
    }

    // The region layout a user would draw, and the board model's answer.
    OCRROIConfig layout = OCRROIConfig::makeDefault();
    // Also an input to the drawing: render() takes the felt's ellipse from this rectangle, so the
    // region and the painted table always agree.
    layout.tableROI = normalised(QRectF(centre.x() - rx - 20 * scale, centre.y() - ry - 20 * scale,
                                        2 * (rx + 20 * scale), 2 * (ry + 20 * scale)), scene.size);
    layout.boardArea = normalised(boardRegion, scene.size);
    layout.blindsROI = normalised(marginAround(random, scene.blindsBox, scale), scene.size);
    // One slot per seat in the same order, empty seats included, so an index means the same player
    // here, in scene.seats and in truthJson().
    layout.playerSlots.clear();
    for (const SeatScene &seat : scene.seats)
        layout.playerSlots.push_back(PlayerSlotROI{normalised(seat.region, scene.size)});
    scene.layout = layout;

    // The crop the engine cuts is widened to whole pixels; the boxes are given
    // relative to that crop, as a model run on it would give them.
    const QRectF boardPixels(std::floor(layout.boardArea.x * width), std::floor(layout.boardArea.y * height),
                             0, 0);
    // Left and top are rounded down and right and bottom up: a region from 100.4 to 300.2 becomes
    // a crop from 100 to 301. Boxes measured against the unrounded region would be off by a
    // fraction of a pixel.
    QRectF boardCrop = boardRegion.intersected(QRectF(0, 0, width, height));
    boardCrop.setLeft(boardPixels.left());
    boardCrop.setTop(boardPixels.top());
    boardCrop.setRight(std::ceil(boardRegion.intersected(QRectF(0, 0, width, height)).right()));
    boardCrop.setBottom(std::ceil(boardRegion.intersected(QRectF(0, 0, width, height)).bottom()));
    if (scene.pot) {
        // A few units looser than the text on each side, unevenly, as a detector's box would be.
        // Drawing still uses the exact potBox.
        const QRectF potDetected = scene.potBox.adjusted(-random.uniform(2, 8) * scale, -random.uniform(1, 5) * scale,
                                                         random.uniform(2, 8) * scale, random.uniform(1, 5) * scale);
        scene.boardDetections.push_back(DetectedRect{normalisedWithin(potDetected, boardCrop), 0.9f, QStringLiteral("pot")});
    }
    for (int c = 0; c < scene.boardCount; ++c) {
        const QRectF card = cardSet ? scene.boardCardBoxes[c]
                                    : QRectF(row.left() + c * (boardCardWidth + boardGap), row.top(), boardCardWidth,
                                             boardCardHeight);
        scene.boardDetections.push_back(DetectedRect{normalisedWithin(card, boardCrop), 0.9f, QStringLiteral("board")});
    }
    // Empties the places without a card only now, after the layout and the detections have been
    // built.
    for (int c = scene.boardCount; c < 5; ++c)
        scene.boardCardBoxes[c] = QRectF();
    // Needs the final card rectangles, so it has to follow enlargeHeroCards().
    markCardsInView(scene, headerBottom);
    const QFont stackFont = textFont(scene.stackFamily, scene.stackPixels, scene.stackBold);
    const QFont betFont = textFont(scene.betFamily, scene.betPixels, scene.betBold);
    // Boxes round ink must use the scale the ink is drawn with. The `scale` above contains the
    // table's random factor and would put them beside the text.
    const double drawn = height / 720.0; // render()'s scale
    for (SeatScene &seat : scene.seats) {
        if (!seat.occupied)
            continue;
        if (scene.stackBoxes && !seat.stackAboveName) {
            const TextBox &box = *scene.stackBoxes;
            // The box is the inked area plus the padding, not the line's height, so it hugs the
            // digits. Seats without one keep a null stackBoxed, which render() tests.
            seat.stackBoxed = inkOf(boxedStackLine(scene, seat, nameMetrics, stackMetrics, drawn),
                                    scene.centredPlateText ? Qt::AlignHCenter : Qt::AlignLeft, seat.stack, stackFont,
                                    scene.textEffect, drawn)
                                  .adjusted(-box.across, -box.down, box.across, box.down);
        }
        if (scene.betBoxes && seat.bet) {
            const TextBox &box = *scene.betBoxes;
            // Follows the removal of hidden bets above, so a bet that was left out gets no box
            // either.
            seat.betBoxed = inkOf(betLayout(seat, betMetrics, drawn).text, Qt::AlignLeft, *seat.bet, betFont,
                                  scene.textEffect, drawn)
                                .adjusted(-box.across, -box.down, box.across, box.down);
        }
    }
    return scene;
}

// Opens the deck's face drawing to callers outside this file, so a card drawn alone looks just as
// it does at a table.
void TableRenderer::drawCard(QPainter &painter, const QRectF &card, const QString &label, const CardDeck &deck,
                             double scale)
{
    drawDeckFace(painter, card, label, deck, scale);
}

// Paints from back to front: table, seats, action labels, board, pot, header and dealer button. It
// draws no random numbers and leaves the scene unchanged, so with the same fonts a scene gives the
// same picture each time.
QImage TableRenderer::render(const TableScene &scene)
{
    static const QString missing = missingFonts();
    // Qt would quietly use another font for a missing family, and the picture would no longer
    // match the boxes measured for it or the seed. Ending the process makes that visible; the
    // check runs once per process.
    if (!missing.isEmpty())
        qFatal("%s", qPrintable(missing));
    QImage image(scene.size, QImage::Format_RGB32);
    image.fill(scene.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Plain units of 720 lines without the random factor of makeScene(). Anything painted with it
    // that makeScene() boxes beforehand must be measured with this same value.
    const double scale = scene.size.height() / 720.0;
    const double width = scene.size.width(), height = scene.size.height();

    // Table: rim and felt.
    const Rect table = *scene.layout.tableROI;
    // Expects layout.tableROI to be set, as makeScene() does, and turns its fractions back into
    // pixels.
    const QRectF tableBox(table.x * width, table.y * height, table.width * width, table.height * height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scene.rim);
    // The rim is a larger ellipse under the felt, of which 14 units stay visible all round.
    painter.drawEllipse(tableBox.adjusted(-14 * scale, -14 * scale, 14 * scale, 14 * scale));
    QRadialGradient felt(tableBox.center(), tableBox.width() / 2);
    felt.setColorAt(0, scene.felt.lighter(118));
    felt.setColorAt(1, scene.felt);
    painter.setBrush(felt);
    painter.drawEllipse(tableBox);

    const QFont nameFont = textFont(scene.nameFamily, scene.namePixels, scene.nameBold);
    const QFont stackFont = textFont(scene.stackFamily, scene.stackPixels, scene.stackBold);
    const QFont betFont = textFont(scene.betFamily, scene.betPixels, scene.betBold);
    const QFontMetricsF nameMetrics(nameFont), stackMetrics(stackFont), betMetrics(betFont);

    // Within a seat the cards come first and the plate after them, so the plate hides the tucked
    // edge. markCardsInView() counts on this order.
    for (const SeatScene &seat : scene.seats) {
        const QRectF &plate = seat.plateBox;
        if (seat.occupied && !seat.folded) {
            for (int c = 0; c < 2; ++c) {
                const QRectF &card = seat.cardRects[c];
                if (seat.faceUp && scene.deck)
                    drawDeckFace(painter, card, seat.cards[c], *scene.deck, scale);
                else if (seat.faceUp)
                    drawCardFace(painter, card, seat.cards[c], scale);
                else if (scene.deck)
                    drawDeckBack(painter, card, scene.cardBack, *scene.deck, scale);
                else
                    drawCardBack(painter, card, scene.cardBack, scale);
            }
        }
        // An empty seat still shows its plate, slightly darker and without text.
        const QColor plateColour = seat.occupied ? seat.plate : seat.plate.darker(115);
        painter.setPen(QPen(seat.plate.darker(140), std::max(1.0, scale)));
        // Mixes the two colours into an opaque one: a plate red of 40 at a share of 0.7 over a
        // felt red of 24 gives 28 + 7.2, so 35. A brush with real transparency would show the
        // cards beneath.
        if (scene.translucentPlates) {
            // The felt shows through, the cards tucked under the plate do not.
            const double share = scene.plateShare;
            const QColor mixed(int(plateColour.red() * share + scene.felt.red() * (1 - share)),
                               int(plateColour.green() * share + scene.felt.green() * (1 - share)),
                               int(plateColour.blue() * share + scene.felt.blue() * (1 - share)));
            painter.setBrush(mixed);
        } else if (scene.gradientPlates) {
            QLinearGradient shade(plate.topLeft(), plate.bottomLeft());
            shade.setColorAt(0, plateColour.lighter(135));
            shade.setColorAt(1, plateColour.darker(125));
            painter.setBrush(shade);
        } else if (scene.sideShadedPlates) {
            QLinearGradient shade(plate.topLeft(), plate.topRight());
            shade.setColorAt(0, plateColour.lighter(125));
            shade.setColorAt(1, plateColour.darker(130));
            painter.setBrush(shade);
        } else if (scene.glossyPlates) {
            QLinearGradient shade(plate.topLeft(), plate.bottomLeft());
            shade.setColorAt(0, plateColour.lighter(150));
            shade.setColorAt(0.5, plateColour.lighter(115));
            // Two stops almost at the same place make a hard edge halfway down, the look of a
            // reflection.
            shade.setColorAt(0.5001, plateColour);
            shade.setColorAt(1, plateColour.darker(110));
            painter.setBrush(shade);
        } else {
            painter.setBrush(plateColour);
        }
        const QFontMetricsF nameLine(nameFont);
        // Stays empty unless the stack has a pill, band or tab; the text placement below reads it
        // in just those cases.
        QRectF pill;
        if (seat.stackPill && seat.occupied) {
            // The name's plate on top, the stack in a narrower pill under it.
            const QRectF top(plate.left(), plate.top(), plate.width(), 6 * scale + nameLine.height());
            // The text's own width plus 8 units on each side, so pills differ from seat to seat
            // while the plates do not.
            const double pillWidth = stackMetrics.horizontalAdvance(seat.stack) + 16 * scale;
            pill = QRectF(plate.center().x() - pillWidth / 2, top.bottom() + 2 * scale, pillWidth,
                          plate.bottom() - top.bottom() - 2 * scale);
            painter.drawRoundedRect(top, top.height() / 4, top.height() / 4);
            painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        } else if ((seat.stackBand || seat.stackTab) && seat.occupied) {
            // The name's plate on top; under it the stack on a band of the
            // plate, or on a tab of its own with the felt showing between.
            const double nameHeight = 6 * scale + nameLine.height();
            const QRectF top(plate.left(), plate.top(), plate.width(), nameHeight);
            // A band touches the name's part and runs the full width; a tab leaves a gap of 3
            // units and is 8 percent narrower on each side.
            const double gap = seat.stackTab ? 3 * scale : 0;
            const double inset = seat.stackTab ? plate.width() * 0.08 : 0;
            pill = QRectF(plate.left() + inset, top.bottom() + gap, plate.width() - 2 * inset,
                          plate.bottom() - top.bottom() - gap);
            if (seat.stackBand) {
                painter.drawRoundedRect(plate, plate.height() / 4, plate.height() / 4);
                painter.setPen(Qt::NoPen);
                painter.setBrush(seat.stackBox);
                // Drawn without a pen and one pixel short at the sides and the bottom, so the
                // plate's outline stays visible round the band.
                painter.drawRect(pill.adjusted(1, 0, -1, -1));
            } else {
                painter.drawRoundedRect(top, 3 * scale, 3 * scale);
                painter.setBrush(seat.stackBox);
                painter.drawRoundedRect(pill, 2 * scale, 2 * scale);
            }
        } else if (scene.stackBoxes && scene.stackBoxesUnder && !seat.stackBoxed.isNull()) {
            // The plate covers only the name here; the stack's box lies on the felt below it. A
            // null stackBoxed, as at empty seats or with the stack on top, leads to the whole
            // plate instead.
            const QRectF top(plate.left(), plate.top(), plate.width(), 6 * scale + nameLine.height());
            painter.drawRoundedRect(top, top.height() / 4, top.height() / 4);
        } else {
            painter.drawRoundedRect(plate, plate.height() / 4, plate.height() / 4);
        }
        if (!seat.occupied)
            continue;
        // The name and the seed together choose the picture: rendering a scene again repeats it,
        // and the same name at another table usually looks different.
        if (seat.avatarStyle == AvatarStyle::beside)
            drawPortrait(painter, seat.avatarBox, qHash(seat.name) ^ scene.seed);
        QRectF textArea = plate.adjusted(8 * scale, 4 * scale, -8 * scale, -4 * scale);
        if (seat.avatar) {
            // This geometry is repeated in boxedStackLine(), which has to know where the text
            // begins beside the picture.
            const double side = plate.height() - 4 * scale;
            const QRectF avatar(plate.left() + 2 * scale, plate.top() + 2 * scale, side, side);
            painter.setPen(Qt::NoPen);
            // A factor under 100 makes lighter() darken, so the square is darker on light plates
            // and lighter on dark ones.
            painter.setBrush(seat.plate.lighter(seat.plate.lightness() > 128 ? 80 : 170));
            painter.drawRoundedRect(avatar, 3 * scale, 3 * scale);
            painter.setBrush(seat.nameColour);
            painter.drawEllipse(centredAt(avatar.center() - QPointF(0, side * 0.12), QSizeF(side * 0.4, side * 0.4)));
            // Qt counts angles in sixteenths of a degree: 180 * 16 from 0 is the upper half of the
            // ellipse, the shoulders.
            painter.drawPie(QRectF(avatar.left() + side * 0.2, avatar.top() + side * 0.55, side * 0.6, side * 0.7), 0,
                            180 * 16);
            textArea.setLeft(avatar.right() + 4 * scale);
        }
        // Texts are never clipped to their boxes: a monospaced face's
        // underscore lies below its font's descent and would vanish.
        const Qt::Alignment horizontal = scene.centredPlateText ? Qt::AlignHCenter : Qt::AlignLeft;
        const QRectF firstLine(textArea.left(), textArea.top(), textArea.width(), nameMetrics.height());
        QRectF secondLine(textArea.left(), textArea.bottom() - stackMetrics.height(), textArea.width(),
                          stackMetrics.height());
        // The stack is centred in its pill, band or tab instead of standing on the plate's second
        // line.
        if (seat.stackPill)
            secondLine = QRectF(pill.left(), pill.center().y() - stackMetrics.height() / 2, pill.width(),
                                stackMetrics.height());
        else if (seat.stackBand || seat.stackTab)
            // Within the band or tab, kept off its ends (and off an avatar) as
            // the name is kept off the plate's.
            secondLine = QRectF(std::max(textArea.left(), pill.left() + 6 * scale),
                                pill.center().y() - stackMetrics.height() / 2,
                                std::min(textArea.right(), pill.right() - 6 * scale)
                                    - std::max(textArea.left(), pill.left() + 6 * scale),
                                stackMetrics.height());
        // Replaces the line with the one the box was measured on and paints the box first, so the
        // text lands on top of it.
        if (!seat.stackBoxed.isNull()) {
            secondLine = boxedStackLine(scene, seat, nameMetrics, stackMetrics, scale);
            drawTextBox(painter, seat.stackBoxed, *scene.stackBoxes);
        }
        QRectF nameBox = firstLine, stackBox = secondLine;
        // Swaps the two lines. Each keeps its own font's height, so they are rebuilt from the top
        // and bottom edges rather than exchanged.
        if (seat.stackAboveName) {
            stackBox = QRectF(textArea.left(), textArea.top(), textArea.width(), stackMetrics.height());
            nameBox = QRectF(textArea.left(), textArea.bottom() - nameMetrics.height(), textArea.width(),
                             nameMetrics.height());
        }
        drawText(painter, nameBox, horizontal, seat.name, nameFont, seat.nameColour, scene.textEffect,
                 scene.effectColour, scale);
        // A pill is only as wide as its text needs, so the stack is centred in it even on tables
        // with left-aligned plates.
        drawText(painter, stackBox, seat.stackPill ? Qt::AlignHCenter : horizontal, seat.stack, stackFont,
                 seat.stackColour, scene.textEffect, scene.effectColour, scale);

        if (seat.bet) {
            const QRectF &zone = seat.betZone;
            // The same call with the same scale as in makeScene(), so the amount falls into
            // betBoxed.
            const BetLayout bet = betLayout(seat, betMetrics, scale);
            static const std::array<QColor, 4> chipColours{QColor(200, 40, 40), QColor(40, 80, 200),
                                                           QColor(30, 140, 60), QColor(30, 30, 30)};
            // One to three chips, taken from the amount's text and not from its value: a larger
            // bet does not mean a higher pile.
            const int count = 1 + int(qHash(*seat.bet) % 3);
            drawChips(painter, QPointF(bet.left + bet.chip / 2, zone.center().y() + bet.chip / 2), bet.chip, count,
                      chipColours[qHash(seat.name) % chipColours.size()]);
            if (scene.betBoxes)
                drawTextBox(painter, seat.betBoxed, *scene.betBoxes);
            drawText(painter, bet.text, Qt::AlignLeft, *seat.bet, betFont, scene.betColour, scene.textEffect,
                     scene.effectColour, scale);
        }
    }
    // Action labels over the cards, in large outlined letters.
    const QFont actionFont = textFont(scene.actionFamily, scene.actionPixels, true);
    // A second pass after all the seats, so no neighbour's cards or plate can cover a label.
    for (const SeatScene &seat : scene.seats) {
        if (!seat.action)
            continue;
        static const std::array<QColor, 3> actionColours{QColor(255, 255, 255), QColor(255, 214, 64),
                                                         QColor(255, 120, 90)};
        // Labels are outlined whatever effect the table uses, because they lie across cards of any
        // colour. The same word gets the same colour at all its seats.
        drawText(painter, seat.actionBox, Qt::AlignHCenter, *seat.action, actionFont,
                 actionColours[qHash(*seat.action) % actionColours.size()], TextEffect::outlined, QColor(10, 10, 10),
                 scale);
    }

    // Board and pot.
    for (int c = 0; c < scene.boardCount; ++c) {
        // The loop ends at boardCount; the boxes beyond it are empty.
        if (scene.deck)
            drawDeckFace(painter, scene.boardCardBoxes[c], scene.boardCards[c], *scene.deck, scale);
        else
            drawCardFace(painter, scene.boardCardBoxes[c], scene.boardCards[c], scale);
    }
    if (scene.pot) {
        QFont potFont = textFont(scene.potFamily, scene.potPixels, scene.potBold);
        painter.setFont(potFont);
        painter.setPen(scene.potColour);
        // Drawn without the table's outline or shadow. The two extra pixels on each side and
        // TextDontClip keep the last letter whole, as the box is exactly as wide as the text.
        painter.drawText(scene.potBox.adjusted(-2, 0, 2, 0), Qt::AlignCenter | Qt::TextDontClip,
                         scene.potLabel + scene.potCurrency + *scene.pot);
    }

    // Blinds on a header strip.
    painter.setPen(Qt::NoPen);
    painter.setBrush(scene.blindsBackground);
    // Painted after the seats and the board, so it covers whatever reaches into the top of the
    // frame; the boxes in view were cut to the header for that reason.
    painter.drawRect(QRectF(0, 0, width, scene.blindsBox.bottom() + 8 * scale)); // the header bar
    painter.setFont(textFont(scene.nameFamily, scene.blindsPixels, false));
    painter.setPen(scene.blindsColour);
    painter.drawText(scene.blindsBox.adjusted(0, 0, 4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     scene.blinds);

    if (scene.dealerButton) {
        painter.setPen(QPen(QColor(120, 120, 120), 1));
        painter.setBrush(QColor(245, 245, 245));
        painter.drawEllipse(*scene.dealerButton);
        QFont buttonFont(QStringLiteral("DejaVu Sans"));
        buttonFont.setBold(true);
        buttonFont.setPixelSize(std::max(6, int(scene.dealerButton->height() * 0.6)));
        painter.setFont(buttonFont);
        painter.setPen(QColor(20, 20, 20));
        // The letter is set in one fixed font, so the button does not change with the table's
        // fonts.
        painter.drawText(*scene.dealerButton, Qt::AlignCenter, QStringLiteral("D"));
    }
    // Finishes all painting and lets go of the image before it is returned.
    painter.end();
    return image;
}

// Writes what is in the picture, with boxes in frame pixels as x, y, width and height. Amounts are
// stored as the texts drawn, so "1,5K" stays "1,5K" and is not turned into a number.
Json::Value TableScene::truthJson() const
{
    // Hundredths of a pixel are plenty, and keep the files readable.
    auto box = [](const QRectF &rect) {
        // For example, 12.3456 becomes 12.35.
        auto round = [](double value) { return std::round(value * 100) / 100; };
        return Json::Value::array({round(rect.x()), round(rect.y()), round(rect.width()), round(rect.height())});
    };
    Json::Value truth = Json::Value::object();
    truth["seed"] = seed;
    truth["set"] = Json::string(TableRenderer::nameOf(set));
    truth["size"] = Json::Value::array({size.width(), size.height()});
    Json::Value players = Json::Value::array();
    for (const SeatScene &seat : seats) {
        // An empty seat stays in the list as an empty object, which keeps the positions equal to
        // the seats and the layout's slots.
        Json::Value player = Json::Value::object();
        if (seat.occupied) {
            player["name"] = Json::string(seat.name);
            player["stack"] = Json::string(seat.stack);
            // Without a bet the key is absent, which differs from an empty text.
            if (seat.bet)
                player["bet"] = Json::string(*seat.bet);
            player["folded"] = seat.folded;
            Json::Value cards = Json::Value::array();
            // A folded player has an empty list of cards, since none are drawn.
            if (!seat.folded) {
                for (int c = 0; c < 2; ++c) {
                    // A hidden card is called "back", so the truth never tells what the picture
                    // does not show. "box" is the part in view and "rect" the whole card, with the
                    // strip under the plate included.
                    cards.push_back({{"card", Json::string(seat.faceUp ? seat.cards[c] : QStringLiteral("back"))},
                                     {"box", box(seat.cardBoxes[c])},
                                     {"rect", box(seat.cardRects[c])}});
                }
            }
            player["cards"] = cards;
        }
        players.push_back(player);
    }
    truth["players"] = players;
    // All three keys are missing when the table shows no pot. "pot" is the bare amount, while
    // "potText" is the full line as drawn, with label and currency.
    if (pot) {
        truth["pot"] = Json::string(*pot);
        truth["potText"] = Json::string(potLabel + potCurrency + *pot);
        truth["potBox"] = box(potBox);
    }
    Json::Value board = Json::Value::array();
    // Lists the dealt cards only, from left to right.
    for (int c = 0; c < boardCount; ++c)
        board.push_back({{"card", Json::string(boardCards[c])}, {"box", box(boardCardBoxes[c])}});
    truth["board"] = board;
    truth["blinds"] = Json::string(blinds);
    if (deck) {
        // Indexed by the enum's value, so these names have to stay in the order in which CardFace
        // declares its faces.
        static const char *const faces[] = {"corner", "centre", "index"};
        truth["deck"] = {{"face", faces[int(deck->face)]},
                         {"fourColour", deck->fourColour},
                         {"rankFamily", Json::string(deck->rankFamily)},
                         {"suitFamily", Json::string(deck->suitFamily.isEmpty() ? QStringLiteral("shapes")
                                                                                : deck->suitFamily)}};
    }
    return truth;
}

} // namespace quorvel::tables
