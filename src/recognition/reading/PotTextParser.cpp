#include "recognition/reading/PotTextParser.h"

#include "recognition/reading/AmountParser.h"
#include "recognition/reading/GeometrySlack.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// How far a value may start left of its label's right edge (OCR boxes overlap a little).
constexpr double kLeftTolerance = 0.02;
// How far apart two centres may lie and still be on one line.
constexpr double kLineTolerance = 0.12;
// Widths closer than this are one width; the larger amount then wins.
constexpr double kSameWidth = 0.01;
// The margin the pot is read with, each side, as a part of the detected box's width.
constexpr double kReadingSideMargin = 0.1;

bool isStrippedSpace(QChar c)
{
    return c.category() == QChar::Separator_Space || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The amount a number token stands for, only to break ties between numbers of one
// width: the shared amount reader on the text the pot would return.
double amountValue(const OCRToken &token)
{
    return AmountParser::parseAmount(PotTextParser::stripSpaces(token.text)).value_or(0);
}

} // namespace

QString PotTextParser::stripSpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isStrippedSpace(c))
            out += c;
    }
    return out;
}

bool PotTextParser::isNumericToken(QStringView text)
{
    if (text.isEmpty() || !(text.front() >= u'0' && text.front() <= u'9'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c.isSpace() || c == u',' || c == u'.' || c == QChar(0x00A0)
               || c == QChar(0x202F);
    });
}

bool PotTextParser::isTotalLabel(QStringView text)
{
    const QString lower = text.toString().toLower();
    return lower.contains(u"total pot") || (lower.contains(u"total") && lower.contains(u"pot"));
}

bool PotTextParser::isPotLabel(QStringView text)
{
    return !isTotalLabel(text) && text.toString().toLower().contains(u"pot");
}

std::optional<OCRToken> PotTextParser::valueRightOfLabel(const OCRToken &label, const std::vector<OCRToken> &numbers)
{
    const double labelRight = label.box.maxX();
    const double labelMid = label.box.midY();
    const OCRToken *best = nullptr;
    double bestGap = 0;
    for (const OCRToken &number : numbers) {
        const double gap = number.box.minX() - labelRight;
        if (!(gap >= -kLeftTolerance - kSlack))
            continue;
        if (!(std::abs(number.box.midY() - labelMid) <= kLineTolerance + kSlack))
            continue;
        if (!best || gap < bestGap) {
            best = &number;
            bestGap = gap;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<QString> PotTextParser::parsePotText(const std::vector<OCRToken> &tokens)
{
    std::vector<OCRToken> numbers;
    std::vector<OCRToken> totalLabels;
    std::vector<OCRToken> potLabels;
    for (const OCRToken &token : tokens) {
        if (isNumericToken(token.text))
            numbers.push_back(token);
        else if (isTotalLabel(token.text))
            totalLabels.push_back(token);
        else if (isPotLabel(token.text))
            potLabels.push_back(token);
    }
    auto byLine = [](const OCRToken &a, const OCRToken &b) { return a.box.midY() < b.box.midY(); };
    std::stable_sort(totalLabels.begin(), totalLabels.end(), byLine);
    std::stable_sort(potLabels.begin(), potLabels.end(), byLine);

    // A total is what the player has to match, so it is preferred to a pot label
    // that may name the main pot alone.
    for (const std::vector<OCRToken> *labels : {&totalLabels, &potLabels}) {
        for (const OCRToken &label : *labels) {
            if (const std::optional<OCRToken> value = valueRightOfLabel(label, numbers)) {
                const QString text = stripSpaces(value->text);
                if (!text.isEmpty())
                    return text;
            }
        }
    }

    if (numbers.empty())
        return std::nullopt;
    // Without a label the amount is the widest number: chip counts and bet
    // amounts in the box are usually smaller print.
    const OCRToken *chosen = &numbers.front();
    double chosenValue = amountValue(*chosen);
    for (size_t i = 1; i < numbers.size(); ++i) {
        const OCRToken &candidate = numbers[i];
        const double value = amountValue(candidate);
        const double widthDifference = std::abs(chosen->box.width - candidate.box.width);
        const bool replaces = widthDifference > kSameWidth + kSlack ? candidate.box.width > chosen->box.width
                                                                     : value > chosenValue;
        if (replaces) {
            chosen = &candidate;
            chosenValue = value;
        }
    }
    const QString text = stripSpaces(chosen->text);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<DetectedRect> PotTextParser::choosePotBox(const std::vector<DetectedRect> &detections,
                                                        float minConfidence)
{
    std::optional<DetectedRect> best;
    for (const DetectedRect &detection : detections) {
        if (!detection.label || detection.label->toLower() != u"pot" || !(detection.confidence >= minConfidence))
            continue;
        // A stable sort by confidence, highest first, keeps the earliest of the
        // most confident: only a strictly higher one replaces it.
        if (!best || detection.confidence > best->confidence)
            best = detection;
    }
    return best;
}

Rect PotTextParser::readingBox(const Rect &detected)
{
    // A detector's pot box that falls a little short of the text cuts the last
    // digit off ("627" reads "62") or loses the whole line, whereas the same
    // text read with room beside it reads whole. Above and below the box stays
    // as detected: the cards or a bet lie just there, and their edges drawn
    // into the crop spoil the line.
    const double left = std::min(detected.minX(), detected.maxX());
    const double right = std::max(detected.minX(), detected.maxX());
    const double top = std::min(detected.minY(), detected.maxY());
    const double bottom = std::max(detected.minY(), detected.maxY());
    const double side = kReadingSideMargin * (right - left);
    double x0 = std::max(left - side, 0.0), x1 = std::min(right + side, 1.0);
    // A box running over one side of the picture lies off the text toward that
    // side: the model places a box's centre in the cell that answers for it, and
    // for a line about as wide as the picture a cell toward its start (the
    // label) answers more surely than the one at its middle. Such a box falls
    // short of the amount's last digits by more than the margin, so the line is
    // read on to the other side.
    if (left < 0 && right > 0)
        x1 = 1;
    if (right > 1 && left < 1)
        x0 = 0;
    const double y0 = std::max(top, 0.0), y1 = std::min(bottom, 1.0);
    return Rect{x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)};
}

} // namespace quorvel
