#pragma once

// A rendered 1280 × 720 table with six seats whose every text and card is known,
// the region layout that frames it, and fake models that answer for it: the
// detectors return the boxes the picture was drawn with, and the classifier names
// a card by the colour of its face. For the recognition tests, the capture
// end-to-end test, the command-line tool's test and the benchmarks. Needs a
// QGuiApplication (the texts are drawn with the DejaVu fonts).

#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/RecognitionResult.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace quorvel::tableframe {

struct SeatContent {
    QString name;
    QString stack;                 // as drawn
    std::optional<QString> bet;    // as drawn; none drawn when absent
    std::array<QRgb, 2> cardFaces; // colours of the two hole cards
};

// Card faces: each colour stands for one classifier answer (see FakeClassifier).
inline constexpr QRgb kAceHearts = 0xffd03030;
inline constexpr QRgb kKingDiamonds = 0xff3060d0;
inline constexpr QRgb kSevenClubs = 0xff30a040;
inline constexpr QRgb kTwoSpades = 0xff202020;
inline constexpr QRgb kTenHearts = 0xffe08020;
inline constexpr QRgb kQueenSpades = 0xff8040c0;
inline constexpr QRgb kQueenHearts = 0xffc040a0;
inline constexpr QRgb kBack = 0xff2040a0;
inline constexpr QRgb kMisread = 0xff20b0b0;   // the classifier says "10h": not card notation
inline constexpr QRgb kUnsure = 0xffb0b020;    // the classifier says "Jc", but below clsMinConf
inline constexpr QRgb kUnknown = 0xfff0f0f0;   // the classifier gives no label

inline const std::vector<SeatContent> &seats()
{
    static const std::vector<SeatContent> all{
        {"Ace_Hunter", "1,234", QStringLiteral("200"), {kQueenSpades, kQueenHearts}},
        {"fish_77", "250", std::nullopt, {kBack, kBack}},
        {"mike2004", "3,400.50", QStringLiteral("50"), {kBack, kMisread}},
        {"Lucky_7", "15,750", QStringLiteral("1,000"), {kUnsure, kBack}},
        {"NitKing88", "999", std::nullopt, {kUnknown, kBack}},
        {"Anna_3", "87.5", QStringLiteral("25"), {kBack, kBack}},
    };
    return all;
}

inline const std::array<QRgb, 5> &boardFaces()
{
    static const std::array<QRgb, 5> faces{kAceHearts, kKingDiamonds, kSevenClubs, kTwoSpades, kTenHearts};
    return faces;
}

inline QString potText() { return QStringLiteral("Pot: 12,500"); }
inline QString blindsText() { return QStringLiteral("Blinds: 50/100"); }

// Where things lie inside a seat's area and inside the board area (normalised
// to that area); the fake detectors report exactly these boxes.
// Texts are centred in their zones. Hole cards sit above the texts, never on a
// text's line: the recogniser reads a seat as one block of lines, and a card
// face beside a number hides that number from it.
inline Rect seatCardRect(int c) { return Rect{0.04 + 0.13 * c, 0.03, 0.11, 0.28}; }
inline Rect seatBetZone() { return Rect{0.25, 0.34, 0.50, 0.16}; }
inline Rect seatNameZone() { return Rect{0.15, 0.54, 0.70, 0.16}; }
inline Rect seatStackZone() { return Rect{0.25, 0.76, 0.50, 0.18}; }
inline Rect potBox() { return Rect{0.25, 0.03, 0.50, 0.22}; }
inline Rect boardCardRect(int c) { return Rect{0.05 + 0.185 * c, 0.35, 0.15, 0.58}; }

inline OCRROIConfig config()
{
    OCRROIConfig config = OCRROIConfig::makeDefault();
    config.tableROI = Rect{0.05, 0.05, 0.9, 0.9};
    config.boardArea = Rect{0.35, 0.38, 0.30, 0.22};
    config.blindsROI = Rect{0.02, 0.02, 0.20, 0.05};
    config.playerSlots = {
        PlayerSlotROI{Rect{0.08, 0.10, 0.18, 0.17}}, PlayerSlotROI{Rect{0.41, 0.04, 0.18, 0.17}},
        PlayerSlotROI{Rect{0.74, 0.10, 0.18, 0.17}}, PlayerSlotROI{Rect{0.74, 0.66, 0.18, 0.17}},
        PlayerSlotROI{Rect{0.41, 0.78, 0.18, 0.17}}, PlayerSlotROI{Rect{0.08, 0.66, 0.18, 0.17}},
    };
    return config;
}

inline QRect toPixels(const Rect &r, const QRect &within)
{
    return QRect(within.x() + int(std::lround(r.x * within.width())), within.y() + int(std::lround(r.y * within.height())),
                 int(std::lround(r.width * within.width())), int(std::lround(r.height * within.height())));
}

inline QFont textFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

inline void drawText(QPainter &painter, const QRect &box, const QString &text)
{
    painter.drawText(box, Qt::AlignCenter, text);
}

inline void drawCard(QPainter &painter, const QRect &r, QRgb face)
{
    painter.setPen(QColor(250, 250, 250));
    painter.setBrush(QColor::fromRgb(face));
    painter.drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
}

// What a frame shows: the seats (in layout order; an empty seat is drawn as a
// bare plate) and the board cards dealt so far.
struct TableContent {
    std::vector<std::optional<SeatContent>> seats;
    std::vector<QRgb> board;
};

inline TableContent content()
{
    TableContent table;
    for (const SeatContent &seat : seats())
        table.seats.push_back(seat);
    table.board.assign(boardFaces().begin(), boardFaces().end());
    return table;
}

inline QImage render(const TableContent &table, QSize size = QSize(1280, 720))
{
    const OCRROIConfig layout = config();
    const QRect frame(QPoint(0, 0), size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(22, 74, 44));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(textFont());

    painter.setPen(QColor(238, 238, 238));
    painter.drawText(toPixels(*layout.blindsROI, frame).adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     blindsText());

    for (std::size_t s = 0; s < layout.playerSlots.size() && s < table.seats.size(); ++s) {
        const QRect area = toPixels(layout.playerSlots[s].area, frame);
        painter.fillRect(area, QColor(28, 30, 36));
        if (!table.seats[s])
            continue;
        const SeatContent &seat = *table.seats[s];
        for (int c = 0; c < 2; ++c)
            drawCard(painter, toPixels(seatCardRect(c), area), seat.cardFaces[std::size_t(c)]);
        painter.setPen(QColor(238, 238, 238));
        if (seat.bet)
            drawText(painter, toPixels(seatBetZone(), area), *seat.bet);
        drawText(painter, toPixels(seatNameZone(), area), seat.name);
        drawText(painter, toPixels(seatStackZone(), area), seat.stack);
    }

    const QRect board = toPixels(layout.boardArea, frame);
    painter.setPen(QColor(250, 226, 120));
    painter.drawText(toPixels(potBox(), board), Qt::AlignCenter, potText());
    for (std::size_t c = 0; c < table.board.size() && c < 5; ++c)
        drawCard(painter, toPixels(boardCardRect(int(c)), board), table.board[c]);
    return image;
}

inline QImage render(QSize size = QSize(1280, 720)) { return render(content(), size); }

// The table state a full reading of render() gives with the fakes below and the
// starting thresholds. Amounts are stored as drawn, separators and all.
inline RecognitionResult expectedResult()
{
    RecognitionResult result;
    result.message = QStringLiteral("Frame: OK");
    const auto cards = [](std::initializer_list<const char *> raws) {
        std::vector<Card> out;
        for (const char *raw : raws)
            out.push_back(Card{QString::fromLatin1(raw)});
        return out;
    };
    result.players = {
        PlayerInfo{"Ace_Hunter", QStringLiteral("1,234"), QStringLiteral("200"), cards({"Qs", "Qh"})},
        PlayerInfo{"fish_77", QStringLiteral("250"), std::nullopt, cards({"back", "back"})},
        PlayerInfo{"mike2004", QStringLiteral("3,400.50"), QStringLiteral("50"), cards({"back", ""})},
        PlayerInfo{"Lucky_7", QStringLiteral("15,750"), QStringLiteral("1,000"), cards({"", "back"})},
        PlayerInfo{"NitKing88", QStringLiteral("999"), std::nullopt, cards({"", "back"})},
        PlayerInfo{"Anna_3", QStringLiteral("87.5"), QStringLiteral("25"), cards({"back", "back"})},
    };
    result.table = TableInfo{cards({"Ah", "Kd", "7c", "2s", "Th"}), QStringLiteral("12,500"), blindsText()};
    result.detectedNotes = {QStringLiteral("Pot=12,500"), QStringLiteral("Blinds=") + blindsText()};
    return result;
}

// A detector that always reports the same boxes and counts its runs.
class FixedDetector final : public CardDetectorProtocol {
public:
    explicit FixedDetector(std::vector<DetectedRect> detections) : m_detections(std::move(detections)) {}

    std::vector<DetectedRect> detect(const QImage &image) const override
    {
        ++m_runs;
        if (image.isNull())
            return {};
        return m_detections;
    }

    int runs() const { return m_runs; }

private:
    std::vector<DetectedRect> m_detections;
    mutable std::atomic<int> m_runs{0};
};

// The player-areas model for render(): text zones and the two hole cards, plus a
// "stack" zone over the bet that is too unsure to count as a zone.
inline std::vector<DetectedRect> seatDetections()
{
    return {
        DetectedRect{seatBetZone(), 0.2f, QStringLiteral("stack")},
        DetectedRect{seatCardRect(1), 0.9f, QStringLiteral("c2")},
        DetectedRect{seatNameZone(), 0.9f, QStringLiteral("Name")},
        DetectedRect{seatStackZone(), 0.8f, QStringLiteral("stack")},
        DetectedRect{seatBetZone(), 0.7f, QStringLiteral("bet")},
        DetectedRect{seatCardRect(0), 0.95f, QStringLiteral("c1")},
    };
}

// The board-cards model for render(): the pot (twice, the less sure box over the
// cards), the five cards in shuffled order, and a text zone that is no card.
inline std::vector<DetectedRect> boardDetections()
{
    return {
        DetectedRect{boardCardRect(3), 0.9f, QStringLiteral("board")},
        DetectedRect{Rect{0.0, 0.3, 1.0, 0.7}, 0.5f, QStringLiteral("pot")},
        DetectedRect{boardCardRect(0), 0.9f, QStringLiteral("board")},
        DetectedRect{potBox(), 0.95f, QStringLiteral("Pot")},
        DetectedRect{boardCardRect(4), 0.8f, QStringLiteral("board")},
        DetectedRect{boardCardRect(1), 0.85f, QStringLiteral("board_card")},
        DetectedRect{Rect{0.0, 0.0, 0.2, 0.2}, 0.99f, QStringLiteral("name")},
        DetectedRect{boardCardRect(2), 0.9f, QStringLiteral("board")},
    };
}

// Names a card by the colour at the centre of its crop.
class FakeClassifier final : public CardClassifierProtocol {
public:
    CardClassification classify(const QImage &image) const override
    {
        ++m_runs;
        if (image.isNull())
            return {};
        static const std::map<QRgb, CardClassification> answers{
            {kAceHearts, {QStringLiteral("Ah"), 0.97f}},  {kKingDiamonds, {QStringLiteral("Kd"), 0.9f}},
            {kSevenClubs, {QStringLiteral("7c"), 0.8f}},  {kTwoSpades, {QStringLiteral("2s"), 0.7f}},
            {kTenHearts, {QStringLiteral("Th"), 0.99f}},  {kQueenSpades, {QStringLiteral("Qs"), 0.9f}},
            {kQueenHearts, {QStringLiteral("Qh"), 0.9f}}, {kBack, {QStringLiteral("Back"), 0.6f}},
            {kMisread, {QStringLiteral("10h"), 0.95f}},   {kUnsure, {QStringLiteral("Jc"), 0.69f}},
        };
        const auto found = answers.find(image.pixel(image.width() / 2, image.height() / 2) | 0xff000000);
        return found == answers.end() ? CardClassification{} : found->second;
    }

    int runs() const { return m_runs; }

private:
    mutable std::atomic<int> m_runs{0};
};

} // namespace quorvel::tableframe
