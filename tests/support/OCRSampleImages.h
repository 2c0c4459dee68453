#pragma once

// Screen-like text and table images drawn at run time with the DejaVu fonts, for
// the recognition tests and the OCR benchmark. Needs a QGuiApplication.

#include "recognition/types/OCRROIConfig.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace quorvel::samples {

struct Palette {
    QColor text;
    QColor background;
};

inline const std::array<Palette, 4> &palettes()
{
    static const std::array<Palette, 4> all{{
        {QColor(238, 238, 238), QColor(28, 30, 36)}, // light on dark grey
        {QColor(20, 20, 20), QColor(232, 232, 228)}, // dark on light
        {QColor(250, 226, 120), QColor(22, 74, 44)}, // yellow on felt green
        {QColor(40, 40, 60), QColor(196, 204, 214)}, // dark on pale blue
    }};
    return all;
}

inline QFont font(const QString &family, int pixelSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

inline QStringList fontFamilies()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Serif"),
            QStringLiteral("DejaVu Sans Condensed")};
}

// Lines of text, left-aligned, one under the other, with a small padding.
inline QImage renderLines(const QStringList &lines, const QFont &f, const Palette &palette, int padding = 6)
{
    const QFontMetrics metrics(f);
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    QImage image(width + 2 * padding, int(lines.size()) * lineHeight + 2 * padding, QImage::Format_RGB32);
    image.fill(palette.background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(f);
    painter.setPen(palette.text);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(padding, padding + i * lineHeight + metrics.ascent(), lines[i]);
    return image;
}

struct Sample {
    QString kind; // "seat", "pot" or "blinds"
    QImage image;
    QStringList fields; // the texts the image shows, each to be read exactly
};

inline const QStringList &names()
{
    static const QStringList all{"Player_12", "fish_77", "Ace_Hunter", "mike2004", "Lucky_7", "Bob_99",
                                 "r0ck3t", "Big_Stack_1", "donk_42", "NitKing88", "x_Shark_x", "Anna_3"};
    return all;
}

inline const QStringList &amounts()
{
    static const QStringList all{"1,234", "12,500", "0.25", "1,060.90", "250", "3,400.50",
                                 "87.5", "100,000", "2.40", "15,750", "999", "4,321.07"};
    return all;
}

inline const QStringList &blinds()
{
    static const QStringList all{"50/100", "0.50/1.00", "1/2", "100/200", "2,500/5,000", "0.05/0.10",
                                 "25/50", "1,000/2,000", "5/10", "0.25/0.50", "200/400", "10/20"};
    return all;
}

// Seat crops (a name over a stack), pot crops ("Pot: " and an amount) and blinds
// crops, cycling through fonts, weights, sizes 11–20 px and colour schemes.
inline std::vector<Sample> accuracySamples(int perKind = 12)
{
    std::vector<Sample> samples;
    const QStringList families = fontFamilies();
    for (int i = 0; i < perKind; ++i) {
        for (int kind = 0; kind < 3; ++kind) {
            const int n = i * 3 + kind;
            const QFont f = font(families[n % families.size()], 11 + (n * 7) % 10, (n / 4) % 2 == 1);
            const Palette &palette = palettes()[std::size_t((n + n / 3) % palettes().size())];
            Sample sample;
            if (kind == 0) {
                sample.kind = QStringLiteral("seat");
                sample.fields = {names()[i % names().size()], amounts()[(i * 5) % amounts().size()]};
                sample.image = renderLines(sample.fields, f, palette);
            } else if (kind == 1) {
                sample.kind = QStringLiteral("pot");
                sample.fields = {QStringLiteral("Pot: ") + amounts()[i % amounts().size()]};
                sample.image = renderLines(sample.fields, f, palette);
            } else {
                sample.kind = QStringLiteral("blinds");
                sample.fields = {QStringLiteral("Blinds: ") + blinds()[i % blinds().size()]};
                sample.image = renderLines(sample.fields, f, palette);
            }
            samples.push_back(std::move(sample));
        }
    }
    return samples;
}

inline QRect toPixels(const Rect &r, const QSize &size)
{
    return QRect(int(r.x * size.width()), int(r.y * size.height()), int(r.width * size.width()),
                 int(r.height * size.height()));
}

// A table frame: felt, blinds text, in each seat area a name and a stack on a
// dark plate, and a board with the pot over five cards.
inline QImage renderTable(const OCRROIConfig &config, QSize size = QSize(1280, 720))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(22, 74, 44));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont textFont = font(QStringLiteral("DejaVu Sans"), 14, false);
    painter.setFont(textFont);
    const QFontMetrics metrics(textFont);

    if (config.blindsROI) {
        const QRect r = toPixels(*config.blindsROI, size);
        painter.setPen(QColor(238, 238, 238));
        painter.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Blinds: 50/100"));
    }
    for (std::size_t s = 0; s < config.playerSlots.size(); ++s) {
        const QRect r = toPixels(config.playerSlots[s].area, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(28, 30, 36));
        painter.drawRect(r);
        painter.setPen(QColor(238, 238, 238));
        const int lineHeight = metrics.height();
        const int top = r.top() + (r.height() - 2 * lineHeight) / 2;
        painter.drawText(r.left() + 6, top + metrics.ascent(), names()[int(s) % names().size()]);
        painter.drawText(r.left() + 6, top + lineHeight + metrics.ascent(), amounts()[int(s) % amounts().size()]);
    }
    // The default layout's board overlaps the lower seats; the board is drawn on top.
    const QRect board = toPixels(config.boardArea, size);
    painter.fillRect(board, QColor(22, 74, 44));
    painter.setPen(QColor(250, 226, 120));
    painter.drawText(QRect(board.left(), board.top(), board.width(), metrics.height() + 4), Qt::AlignHCenter,
                     QStringLiteral("Pot: 12,500"));
    const int cardHeight = board.height() - metrics.height() - 12;
    const int cardWidth = cardHeight * 5 / 7;
    for (int c = 0; c < 5; ++c) {
        const QRect card(board.left() + 6 + c * (cardWidth + 6), board.bottom() - cardHeight - 4, cardWidth, cardHeight);
        painter.setPen(QColor(60, 60, 60));
        painter.setBrush(QColor(248, 248, 248));
        painter.drawRoundedRect(card, 3, 3);
    }
    return image;
}

} // namespace quorvel::samples
