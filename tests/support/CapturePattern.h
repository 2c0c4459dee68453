#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cmath>
#include <cstdlib>

// A test picture for screen capture: solid blocks on grey, large enough that
// their centres keep their exact colour after scaling by 2/3.
namespace {

struct Block {
    QRect rect;
    QRgb colour;
};

const Block kBlocks[] = {
    {QRect(150, 120, 300, 240), qRgb(220, 30, 40)},
    {QRect(900, 450, 360, 300), qRgb(20, 200, 60)},
    {QRect(1500, 150, 240, 240), qRgb(30, 60, 230)},
    {QRect(600, 780, 480, 180), qRgb(250, 250, 250)},
};
const QRgb kBackground = qRgb(64, 64, 64);

[[maybe_unused]] QImage patternImage(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    for (const Block &block : kBlocks)
        painter.fillRect(block.rect, QColor(block.colour));
    return image;
}

[[maybe_unused]] bool sameColour(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

[[maybe_unused]] QString colourText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Where a capture of patternImage() scaled by `scale` shows a wrong colour at a
// block's centre; empty when every block is right.
[[maybe_unused]] QString patternMismatch(const QImage &frame, double scale)
{
    for (const Block &block : kBlocks) {
        const QPoint centre(int(block.rect.center().x() * scale), int(block.rect.center().y() * scale));
        const QRgb seen = frame.pixel(centre);
        if (!sameColour(seen, block.colour)) {
            return QStringLiteral("at %1,%2: %3, expected %4")
                .arg(centre.x())
                .arg(centre.y())
                .arg(colourText(seen), colourText(block.colour));
        }
    }
    return QString();
}

} // namespace
