#pragma once

// A 1280 × 720 table drawn for the default region layout (or the same table
// drawn `scale` times larger, as a wider display shows it), so that what the
// layout reads is what a user of that layout would see read: in each of the nine
// seat areas a bet on the felt in the upper part and a name plate below it with
// the name on the left and the stack further right; the blinds in the blinds
// region; over the board a pot line and five cards, with a stand-in for the
// board-cards model that reports the pot box and the card boxes where they were
// drawn. expected() is the reading the engine must give. Needs a QGuiApplication
// (DejaVu fonts).

#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/RecognitionResult.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>
#include <vector>

namespace quorvel::bench {

struct DefaultLayoutSeat {
    QString name;
    QString stack;
    std::optional<QString> bet;
};

struct DefaultLayoutTable {
    std::vector<DefaultLayoutSeat> seats{
        {"Ace_Hunter", "1,234", QStringLiteral("200")},
        {"fish_77", "250", std::nullopt},
        {"mike2004", "3,400.50", QStringLiteral("50")},
        {"Lucky_7", "15,750", QStringLiteral("1,000")},
        {"NitKing88", "999", std::nullopt},
        {"Anna_3", "87.5", QStringLiteral("25")},
        {"Bob_99", "4,020", std::nullopt},
        {"donk_42", "610", QStringLiteral("100")},
        {"x_Shark_x", "12,345", std::nullopt},
    };
    QString pot = QStringLiteral("12,500");
    QString blinds = QStringLiteral("Blinds: 50/100");

    static constexpr QSize size{1280, 720};
    // The frame is drawn this many times larger than `size`, text and all.
    int scale = 1;

    static QRect pixels(const Rect &r)
    {
        return QRect(int(std::lround(r.x * size.width())), int(std::lround(r.y * size.height())),
                     int(std::lround(r.width * size.width())), int(std::lround(r.height * size.height())));
    }

    // Where a seat's bet is drawn, in `size` pixels: on the felt above its plate.
    static QRect betBox(std::size_t seat, const QFontMetrics &metrics)
    {
        const QRect area = pixels(OCRROIConfig::makeDefault().playerSlots[seat].area);
        return QRect(area.left() + area.width() / 4, area.top() + 2, area.width() / 3, metrics.height() + 2);
    }

    static QFont font()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setHintingPreference(QFont::PreferFullHinting);
        return font;
    }

    // Where the pot line and the cards lie in the board area, normalised to it.
    static Rect potBox() { return Rect{0.30, 0.02, 0.40, 0.22}; }
    static Rect boardCard(int c) { return Rect{0.04 + 0.19 * c, 0.32, 0.15, 0.64}; }

    // A painter that draws in `size` pixels on a frame of this table.
    void begin(QPainter &painter) const
    {
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
    }

    void drawBet(QPainter &painter, std::size_t seat, bool clear) const
    {
        const QRect box = betBox(seat, painter.fontMetrics());
        if (clear)
            painter.fillRect(box, felt);
        if (seats[seat].bet) {
            painter.setPen(QColor(250, 236, 160));
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, *seats[seat].bet);
        }
    }

    // Draws seat's bet anew into a frame render() made (felt where no bet is).
    void redrawBet(QImage &image, std::size_t seat) const
    {
        QPainter painter(&image);
        begin(painter);
        drawBet(painter, seat, true);
    }

    static inline const QColor felt{22, 74, 44};

    QImage render() const
    {
        const OCRROIConfig layout = OCRROIConfig::makeDefault();
        QImage image(size * scale, QImage::Format_RGB32);
        image.fill(felt);
        QPainter painter(&image);
        begin(painter);

        // The blinds on a dark header strip.
        const QRect blindsBox = pixels(*layout.blindsROI);
        painter.fillRect(QRect(0, 0, size.width(), blindsBox.bottom() + 6), QColor(24, 26, 30));
        painter.setPen(QColor(230, 230, 230));
        painter.drawText(blindsBox.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, blinds);

        for (std::size_t s = 0; s < layout.playerSlots.size() && s < seats.size(); ++s) {
            const DefaultLayoutSeat &seat = seats[s];
            const QRect area = pixels(layout.playerSlots[s].area);
            // The plate holds the lower half of the area; its text line sits in
            // both the name band and the stack band of a seat's reading.
            const QRect plate(area.left() + 4, area.top() + area.height() * 46 / 100, area.width() * 82 / 100,
                              area.height() * 48 / 100);
            painter.setPen(QPen(QColor(16, 16, 20), 1));
            painter.setBrush(QColor(30, 32, 40));
            painter.drawRoundedRect(plate, 5, 5);
            painter.setPen(QColor(238, 238, 238));
            painter.drawText(plate.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, seat.name);
            painter.drawText(QRect(plate.left() + plate.width() * 55 / 100, plate.top(), plate.width() * 45 / 100,
                                   plate.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, seat.stack);
            drawBet(painter, s, false);
        }

        // The board is drawn over the seats' right ends, as the layout overlaps them.
        const QRect board = pixels(layout.boardArea);
        painter.fillRect(board, felt);
        const auto within = [&](const Rect &r) {
            return QRect(board.left() + int(std::lround(r.x * board.width())),
                         board.top() + int(std::lround(r.y * board.height())), int(std::lround(r.width * board.width())),
                         int(std::lround(r.height * board.height())));
        };
        painter.setPen(QColor(250, 226, 120));
        painter.drawText(within(potBox()), Qt::AlignCenter, QStringLiteral("Pot: ") + pot);
        for (int c = 0; c < 5; ++c) {
            painter.setPen(QColor(60, 60, 60));
            painter.setBrush(QColor(248, 248, 248));
            painter.drawRoundedRect(within(boardCard(c)), 3, 3);
        }
        return image;
    }

    // The table state the engine must read, with the board model below and no
    // classifier (the board cards are found, not named).
    RecognitionResult expected() const
    {
        RecognitionResult result;
        result.message = QStringLiteral("Frame: OK");
        for (const DefaultLayoutSeat &seat : seats)
            result.players.push_back(PlayerInfo{seat.name, seat.stack, seat.bet, {}});
        result.table = TableInfo{std::vector<Card>(5, Card{QString()}), pot, blinds};
        result.detectedNotes = {QStringLiteral("Pot=") + pot, QStringLiteral("Blinds=") + blinds};
        return result;
    }
};

// The board-cards model's answer for DefaultLayoutTable: the pot box (as a
// model would give it, a little larger than the text) and the five cards.
class DefaultLayoutBoardDetector final : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &image) const override
    {
        if (image.isNull())
            return {};
        std::vector<DetectedRect> boxes;
        const Rect pot = DefaultLayoutTable::potBox();
        boxes.push_back(DetectedRect{Rect{pot.x - 0.02, pot.y, pot.width + 0.04, pot.height + 0.02}, 0.9f,
                                     QStringLiteral("pot")});
        for (int c = 0; c < 5; ++c)
            boxes.push_back(DetectedRect{DefaultLayoutTable::boardCard(c), 0.9f, QStringLiteral("board")});
        return boxes;
    }
};

} // namespace quorvel::bench
