#include "recognition/text/TextRecognizer.h"

#include "recognition/reading/AmountParser.h"
#include "recognition/text/ConnectedComponents.h"
#include "recognition/text/Median.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {

namespace {

struct Word {
    QString text;
    int left = 0, top = 0, right = 0, bottom = 0;
    float confidence = 0;
    float symbolConfidence = 0; // the mean of its characters'
    // By character, how sure the recogniser was of each digit among its
    // alternatives (0…100); only gathered when asked for.
    std::vector<std::array<float, 10>> digitConfidence;
    std::vector<cv::Rect> glyphs; // by character
    std::vector<float> glyphConfidence; // by character, 0…100
};

struct Piece {
    std::vector<Word> words;
    int lineTop = 0;
    int lineBottom = 0;
};

// Tesseract often takes the underscore of a name such as "Ace_Hunter" for a
// space, or drops it. A true space leaves the gap between two words blank, while
// an underscore is a thin bar low in the line that runs across the gap (its box
// may be counted into either word). Bars are found once per image.
struct Bar {
    int left, top, right, bottom;
};

std::vector<Bar> findBars(const cv::Mat &image, double inkThreshold)
{
    std::vector<Bar> bars;
    // A hairline underscore, smoothed, is fainter than the letters' strokes
    // ("Baron_shark" in a light serif face): ink half-way to white counts
    // too, for a bar not found already (at that level a bar may also merge
    // with the letters beside it).
    for (const double threshold : {inkThreshold, (inkThreshold + 255) / 2}) {
        const std::size_t found = bars.size();
        cv::Mat labels;
        const std::vector<ConnectedComponents::Component> components =
            ConnectedComponents::label(image <= threshold, labels, 8);
        for (std::size_t label = 1; label < components.size(); ++label) {
            const cv::Rect &box = components[label].box;
            if (box.width < 3 * box.height || components[label].area < 0.6 * box.width * box.height)
                continue;
            const Bar bar{box.x, box.y, box.x + box.width - 1, box.y + box.height - 1};
            if (std::none_of(bars.begin(), bars.begin() + std::ptrdiff_t(found), [&](const Bar &other) {
                    return other.left <= bar.right && bar.left <= other.right;
                }))
                bars.push_back(bar);
        }
    }
    return bars;
}

bool gapHoldsUnderscore(const std::vector<Bar> &bars, const Word &before, const Word &after, int lineTop,
                        int lineBottom)
{
    const int lineHeight = std::max(lineBottom - lineTop, 1);
    const double middle = (before.right + after.left) / 2.0;
    const double slack = 0.15 * lineHeight;
    return std::any_of(bars.begin(), bars.end(), [&](const Bar &bar) {
        const int width = bar.right - bar.left + 1;
        const int height = bar.bottom - bar.top + 1;
        return height <= 0.2 * lineHeight && width >= 0.3 * lineHeight && width <= 1.5 * lineHeight
            && bar.top >= lineTop + 0.6 * lineHeight && bar.left - slack <= middle && middle <= bar.right + slack;
    });
}

// A word's characters without the spaces between words: one for each of the
// recogniser's symbols.
QString joinedCharacters(const std::vector<Word> &words)
{
    QString text;
    for (const Word &word : words)
        text += word.text;
    return text;
}

// A character an amount is written with.
bool isAmountCharacter(QChar c)
{
    return c.isDigit() || c == u',' || c == u'.' || c.category() == QChar::Symbol_Currency;
}

// Whether a text ends in the suffix of a shortened amount ("479K").
bool endsShortened(const QString &text)
{
    return !text.isEmpty() && (text.back() == u'K' || text.back() == u'k' || text.back() == u'M');
}

// A word that is no text of a table but what the recogniser made of a picture:
// one it is unsure of, or a lone character other than a digit or a currency
// sign (a chip read as "&", "@" or "g", a card's corner as "K"). No name, amount
// or blinds text is a word of one letter or mark.
bool isDoubtful(const Word &word, const TextRecognizer::Settings &settings)
{
    // The word's own confidence falls for clean words too now and then; its
    // characters' confidences then stay high.
    if (word.confidence < settings.minWordConfidence && word.symbolConfidence < settings.sureSymbolConfidence)
        return true;
    // Sure characters do not save a short unsure word with a letter in it:
    // that is how a chip reads ("Se", "Ze"), while a short amount ("20") is
    // all digits.
    if (word.confidence < settings.minWordConfidence && word.text.size() <= 2
        && std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isLetter(); }))
        return true;
    // Nor do they save a short unsure number with a letter or a mark no amount
    // or blinds text holds: a chip beside a bet read as "@5", "(8" or "G28".
    // A shortened amount's suffix after its digits ("99K" of "1,99K") is the
    // amount's own.
    const qsizetype suffixed = word.text.size() >= 2 && word.text[word.text.size() - 2].isDigit()
            && endsShortened(word.text)
        ? 1 : 0;
    if (word.confidence < settings.minWordConfidence && word.text.size() <= 3
        && std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isDigit(); })
        && std::any_of(word.text.begin(), word.text.end() - suffixed, [](QChar c) {
               return !isAmountCharacter(c) && c != u'/';
           }))
        return true;
    if (word.text.size() != 1)
        return false;
    const QChar c = word.text.front();
    return !c.isDigit() && c.category() != QChar::Symbol_Currency;
}

// Columns [from, to) of a line as a line of their own, with the line's margin.
TextImagePreprocessor::TextLine linePart(const TextImagePreprocessor::TextLine &line, int from, int to)
{
    TextImagePreprocessor::TextLine part;
    cv::copyMakeBorder(line.image.colRange(from, to), part.image, 0, 0, line.margin, line.margin,
                       cv::BORDER_CONSTANT | cv::BORDER_ISOLATED, cv::Scalar(255));
    part.scale = line.scale;
    part.squeeze = line.squeeze;
    part.pieces = 0; // unknown for a part
    part.margin = line.margin;
    // Column `from` of the line is column `margin` of the part.
    part.origin = cv::Point2d(line.origin.x + (from - line.margin) / (line.scale * line.squeeze), line.origin.y);
    return part;
}

struct Symbol {
    int left, top, right, bottom;
};

// What the recogniser made of one line image.
struct Reading {
    TextImagePreprocessor::TextLine line; // the image that was read
    std::vector<Word> words;              // every word with text, in order
    std::vector<Symbol> symbols;
    int lineTop = 0, lineBottom = 0;

    // Whether fewer characters were read than the line shows pieces ("/1"
    // for "1/1"): then a character was lost.
    bool short_() const
    {
        qsizetype characters = 0;
        for (const Word &word : words)
            characters += word.text.size();
        return characters < line.pieces;
    }
    // How much a reading is trusted: one that lost a character least.
    double trust() const { return meanConfidence() - (short_() ? 100 : 0); }

    QString text() const
    {
        QString joined;
        for (const Word &word : words)
            joined += word.text + QLatin1Char(' ');
        return joined;
    }

    double meanConfidence() const
    {
        double sum = 0;
        for (const Word &word : words)
            sum += word.confidence;
        return words.empty() ? 0 : sum / double(words.size());
    }
};

// A character at either end of the line that stands apart from the others
// (a gap twice the line's widest between its other characters) and is much
// taller or wider than they are, or that stands far apart (three times): not a
// letter of the text but a picture beside it. The cut column lies in the middle
// of the gap; negative when the intruder leads the line.
// A wide letter read in one word with the letter beside it ("N" of "Nit",
// "m" of "mr_vega") is as wide among narrow letters: width alone does not
// make it a picture.
std::optional<int> intruderCut(const std::vector<Symbol> &symbols, const std::vector<Word> &words)
{
    if (symbols.size() < 3)
        return std::nullopt;
    auto letterInWord = [&](std::size_t end, std::size_t next) {
        std::size_t start = 0;
        for (const Word &word : words) {
            const std::size_t stop = start + std::size_t(word.text.size());
            if (std::min(end, next) >= start && std::max(end, next) < stop)
                return word.text[qsizetype(end - start)].isLetter() && word.text[qsizetype(next - start)].isLetter();
            start = stop;
        }
        return false;
    };
    const bool counted = std::size_t(joinedCharacters(words).size()) == symbols.size();
    auto stands = [&](std::size_t end, std::size_t next, std::size_t from, std::size_t to) -> std::optional<int> {
        std::vector<int> heights, widths;
        int widestGap = 1;
        for (std::size_t i = from; i < to; ++i) {
            heights.push_back(symbols[i].bottom - symbols[i].top);
            widths.push_back(symbols[i].right - symbols[i].left);
            if (i + 1 < to)
                widestGap = std::max(widestGap, symbols[i + 1].left - symbols[i].right);
        }
        const int height = upperMedian(heights), width = upperMedian(widths);
        const Symbol &a = symbols[std::min(end, next)], &b = symbols[std::max(end, next)];
        const int gap = b.left - a.right;
        const Symbol &intruder = symbols[end];
        // A capital or a letter with an ascender or a descender ("N" before
        // "uts", "j" before "oe") is taller than the others too, but it keeps
        // to their baseline or to their top, within the band a line's letters
        // take: half their height above them and below them.
        std::vector<int> tops, bottoms;
        for (std::size_t i = from; i < to; ++i) {
            tops.push_back(symbols[i].top);
            bottoms.push_back(symbols[i].bottom);
        }
        const int top = upperMedian(tops), bottom = upperMedian(bottoms);
        const bool letterLike = intruder.top >= top - 0.5 * height && intruder.bottom <= bottom + 0.5 * height
            && (std::abs(intruder.bottom - bottom) <= 0.15 * height || std::abs(intruder.top - top) <= 0.15 * height
                || (intruder.top < top && intruder.bottom > bottom));
        // A letter on the line's band wide by its shape ("m" before "rvega")
        // stands a pixel or two further from its neighbour than the tightly
        // set others do; a chip as wide stands clearly apart.
        const bool large = (intruder.bottom - intruder.top > 1.25 * height && !letterLike)
            || (intruder.right - intruder.left > 1.6 * width && (!letterLike || gap > 0.4 * height)
                && !(counted && letterInWord(end, next)));
        if ((large && gap > 2 * widestGap && gap > 0.2 * height) || (gap > 3 * widestGap && gap > 0.4 * height))
            return a.right + gap / 2;
        return std::nullopt;
    };
    const std::size_t n = symbols.size();
    if (const auto cut = stands(0, 1, 1, n))
        return -*cut;
    return stands(n - 1, n - 2, 0, n - 1);
}

// The middle column and the width of the widest run of blank columns inside
// columns [from, to) of a line image, none reaching its edge.
std::optional<std::pair<int, int>> widestBlankRun(const cv::Mat &image, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, image.cols);
    std::optional<std::pair<int, int>> widest;
    int start = -1;
    for (int x = from; x < to; ++x) {
        const bool blank = cv::countNonZero(image.col(x) < 128) == 0;
        if (blank && start < 0)
            start = x;
        if (!blank && start >= 0) {
            if (start > from && (!widest || x - start > widest->second))
                widest = std::make_pair((start + x) / 2, x - start);
            start = -1;
        }
    }
    return widest;
}

// A chip lying beside a bet reads as a round letter ("O8", "@") that is wider
// than it is tall and stands apart from the amount beyond it (characters the
// recogniser found inside the ring are counted into it). A letter that wide
// ("m", "W") begins a name, not an amount. The cut column lies in the middle
// of the gap; negative when the ring leads the line.
std::optional<int> ringCut(const std::vector<Word> &words, const std::vector<Symbol> &symbols, double squeeze,
                           const cv::Mat &image)
{
    const QString text = joinedCharacters(words);
    if (symbols.size() < 2 || text.size() != qsizetype(symbols.size()))
        return std::nullopt;
    auto amountLike = [&](qsizetype from, qsizetype to) {
        const auto begin = text.begin() + from, end = text.begin() + to;
        return std::all_of(begin, end, isAmountCharacter)
            && std::any_of(begin, end, [](QChar c) { return c.isDigit(); });
    };
    const qsizetype n = text.size();
    auto check = [&](bool leading) -> std::optional<int> {
        const Symbol &ring = leading ? symbols.front() : symbols.back();
        const int width = ring.right - ring.left, height = ring.bottom - ring.top;
        // A narrowed line's characters are narrower than drawn.
        if (height <= 0 || width < 1.2 * squeeze * height)
            return std::nullopt;
        int near = leading ? ring.right : ring.left;
        for (qsizetype k = 1; k < n; ++k) {
            const Symbol &symbol = symbols[std::size_t(leading ? k : n - 1 - k)];
            const int gap = leading ? symbol.left - near : near - symbol.right;
            if (gap < 0) {
                near = leading ? std::max(near, symbol.right) : std::min(near, symbol.left);
                continue;
            }
            if (gap < 0.25 * height || !(leading ? amountLike(k, n) : amountLike(0, n - k)))
                return std::nullopt;
            // No amount ends in a separator: after one, a wide round
            // character is its cents ("600. 00" in a monospaced face).
            if (!leading && (text[n - k - 1] == u'.' || text[n - k - 1] == u','))
                return std::nullopt;
            // The recogniser may take the ring and the digit beside it for
            // that digit ("1" of "125" after a chip): the blank columns
            // inside its box part them.
            if (text[leading ? 0 : n - 1].isDigit()) {
                if (const auto blank = widestBlankRun(image, ring.left, ring.right);
                    blank && blank->second >= std::max(2.0, 0.1 * height))
                    return blank->first;
            }
            return leading ? near + gap / 2 : symbol.right + gap / 2;
        }
        return std::nullopt;
    };
    if (const auto cut = check(true))
        return -*cut;
    return check(false);
}

// A chip beside a bet may also read as a digit joined to the amount ("23" for
// a bet "3"): the digits of an amount stand on one baseline at one height,
// close together, while a chip beside them stands higher or lower and apart.
// The cut column lies in the middle of the gap; negative when the chip leads.
std::optional<int> misalignedDigitCut(const std::vector<Word> &words, const std::vector<Symbol> &symbols)
{
    const QString text = joinedCharacters(words);
    const qsizetype n = text.size();
    if (n < 2 || n != qsizetype(symbols.size()) || !std::all_of(text.begin(), text.end(), isAmountCharacter))
        return std::nullopt;
    auto check = [&](bool leading) -> std::optional<int> {
        const qsizetype end = leading ? 0 : n - 1;
        if (!text[end].isDigit())
            return std::nullopt;
        std::vector<int> tops, bottoms;
        for (qsizetype i = 0; i < n; ++i) {
            if (i != end && text[i].isDigit()) {
                tops.push_back(symbols[std::size_t(i)].top);
                bottoms.push_back(symbols[std::size_t(i)].bottom);
            }
        }
        if (tops.empty())
            return std::nullopt;
        const int top = upperMedian(tops), bottom = upperMedian(bottoms);
        const int height = std::max(bottom - top, 1);
        const Symbol &digit = symbols[std::size_t(end)];
        const Symbol &next = symbols[std::size_t(leading ? 1 : n - 2)];
        const int gap = leading ? next.left - digit.right : digit.left - next.right;
        const bool misaligned = std::abs(digit.top - top) > 0.3 * height || std::abs(digit.bottom - bottom) > 0.15 * height;
        if (!misaligned || gap < 0.3 * height)
            return std::nullopt;
        return leading ? digit.right + gap / 2 : next.right + gap / 2;
    };
    if (const auto cut = check(true))
        return -*cut;
    return check(false);
}

// The same for a whole word at either end of a line of two words or more: a
// word of one or two characters, all of them taller than the other words'
// characters ("$2", "82" for a stack of chips).
bool underscoreBetween(const TextImagePreprocessor::TextLine &line, int from, int to);

std::optional<int> intruderWordCut(const TextImagePreprocessor::TextLine &line, const std::vector<Word> &words,
                                   const std::vector<Symbol> &symbols)
{
    if (words.size() < 2)
        return std::nullopt;
    auto within = [](const Symbol &symbol, const Word &word) {
        const int middle = (symbol.left + symbol.right) / 2;
        return middle >= word.left && middle <= word.right;
    };
    auto check = [&](std::size_t end, std::size_t next) -> std::optional<int> {
        const Word &word = words[end];
        std::vector<int> inWord, others;
        for (const Symbol &symbol : symbols)
            (within(symbol, word) ? inWord : others).push_back(symbol.bottom - symbol.top);
        if (inWord.empty() || inWord.size() > 2 || others.empty())
            return std::nullopt;
        const int height = upperMedian(others);
        // Digits stand as tall as capitals and ascenders ("Hunter 15"); a
        // picture stands taller than those too.
        const int shortest = *std::min_element(inWord.begin(), inWord.end());
        if (shortest <= 1.25 * height || shortest <= 1.15 * *std::max_element(others.begin(), others.end()))
            return std::nullopt;
        const Word &a = words[std::min(end, next)], &b = words[std::max(end, next)];
        const int gap = b.left - a.right;
        // Digits are taller than small letters; an underscore before them
        // ("Hunter_15") makes them part of the name.
        if (gap <= 0.2 * height || underscoreBetween(line, a.right, b.left))
            return std::nullopt;
        return a.right + gap / 2;
    };
    if (const auto cut = check(0, 1))
        return -*cut;
    return check(words.size() - 1, words.size() - 2);
}

// The line scaled by a factor (its margin kept as it is).
TextImagePreprocessor::TextLine rescaled(const TextImagePreprocessor::TextLine &line, double factor, double squeeze = 1)
{
    TextImagePreprocessor::TextLine larger;
    const cv::Rect core(line.margin, line.margin, line.image.cols - 2 * line.margin, line.image.rows - 2 * line.margin);
    if (core.width <= 0 || core.height <= 0)
        return line;
    cv::Mat scaled;
    cv::resize(line.image(core), scaled, cv::Size(), factor * squeeze, factor,
               factor * squeeze < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    cv::copyMakeBorder(scaled, larger.image, line.margin, line.margin, line.margin, line.margin,
                       cv::BORDER_CONSTANT | cv::BORDER_ISOLATED, cv::Scalar(255));
    larger.scale = line.scale * factor;
    larger.squeeze = line.squeeze * squeeze;
    larger.pieces = line.pieces;
    larger.margin = line.margin;
    larger.origin = line.origin;
    larger.inkBreak = line.inkBreak;
    return larger;
}

// The column of a line image where the line's ink changes colour, unless an
// underscore spans it (a name's two halves on a plate shaded across).
std::optional<int> inkBreakColumn(const TextImagePreprocessor::TextLine &line)
{
    if (line.inkBreak < 0)
        return std::nullopt;
    const int column = int(std::lround((line.inkBreak - line.origin.x) * line.scale * line.squeeze)) + line.margin;
    if (column <= line.margin || column >= line.image.cols - line.margin || underscoreBetween(line, column, column))
        return std::nullopt;
    return column;
}

// The digits a letter may be drawn like: in many faces "1", "l" and "I"
// differ by a serif or a flag a few pixels large, "5" and "S" by a corner,
// "9" and "g" by a tail, and a 6's stem curling into its loop reads as an
// "é" ("Turné1"). ("o" and "0" differ by their width, which the recogniser
// weighs well; names hold "pro88".)
std::u16string_view digitsLike(QChar c)
{
    switch (c.unicode()) {
    case u'l': case u'i': case u'I': case u'|': return u"1";
    case u'S': case u's': return u"58";
    case u'g': case u'q': return u"9";
    case u'B': case u'&': return u"8";
    case u'\u00e9': return u"6";
    case u'Z': case u'z': return u"2";
    default: return {};
    }
}

// Removes the characters of a word for which `drop` holds (asked from the
// first on, each on the word as it is by then), with what is known of each.
template<typename Drop>
void dropCharacter(Word &word, Drop drop)
{
    for (qsizetype i = 0; i < word.text.size();) {
        if (!drop(i)) {
            ++i;
            continue;
        }
        word.text.remove(i, 1);
        if (std::size_t(i) < word.glyphs.size())
            word.glyphs.erase(word.glyphs.begin() + i);
        if (std::size_t(i) < word.digitConfidence.size())
            word.digitConfidence.erase(word.digitConfidence.begin() + i);
        if (std::size_t(i) < word.glyphConfidence.size())
            word.glyphConfidence.erase(word.glyphConfidence.begin() + i);
    }
}

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"' || c == u'`' || c == u'\u2018' || c == u'\u2019' || c == u'\u201C' || c == u'\u201D';
}

Reading recognise(tesseract::TessBaseAPI &api, const TextImagePreprocessor::TextLine &line, int pageSegMode,
                  bool alternatives = false)
{
    Reading reading;
    reading.line = line;
    api.SetPageSegMode(tesseract::PageSegMode(pageSegMode));
    api.SetImage(line.image.data, line.image.cols, line.image.rows, 1, int(line.image.step));
    // Screen pixels have no physical size; a fixed value keeps Tesseract from
    // guessing one (and from warning about it) on every call.
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return reading;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        // One walk over the characters: each word is known by the characters
        // it holds. The recogniser's word boxes may overlap their neighbours
        // ("prozed_" reaching over "59"); its characters' boxes do not.
        struct Gathered {
            Word word;
            bool valid = false;
            float sum = 0;
            int count = 0;
            int inkLeft = 0, inkRight = 0;
        };
        std::vector<Gathered> gathered;
        bool first = true;
        do {
            if (it->Empty(tesseract::RIL_SYMBOL))
                continue;
            if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                Gathered next;
                const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
                next.word.text = utf8 ? QString::fromUtf8(utf8.get()).trimmed() : QString();
                next.word.confidence = it->Confidence(tesseract::RIL_WORD);
                next.valid = it->BoundingBox(tesseract::RIL_WORD, &next.word.left, &next.word.top, &next.word.right,
                                             &next.word.bottom);
                // The image holds one line: the recogniser's own line breaks
                // are not followed.
                if (next.valid && first) {
                    int l, r;
                    if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &reading.lineTop, &r, &reading.lineBottom)) {
                        reading.lineTop = next.word.top;
                        reading.lineBottom = next.word.bottom;
                    }
                    first = false;
                }
                gathered.push_back(std::move(next));
            }
            Symbol symbol{};
            if (!it->BoundingBox(tesseract::RIL_SYMBOL, &symbol.left, &symbol.top, &symbol.right, &symbol.bottom))
                continue;
            reading.symbols.push_back(symbol);
            if (gathered.empty())
                continue;
            Gathered &word = gathered.back();
            word.inkLeft = word.count ? std::min(word.inkLeft, symbol.left) : symbol.left;
            word.inkRight = word.count ? std::max(word.inkRight, symbol.right) : symbol.right;
            const float symbolConfidence = it->Confidence(tesseract::RIL_SYMBOL);
            word.sum += symbolConfidence;
            word.word.glyphConfidence.push_back(symbolConfidence);
            ++word.count;
            if (alternatives) {
                std::array<float, 10> digits{};
                tesseract::ChoiceIterator choice(*it);
                do {
                    const char *text = choice.GetUTF8Text();
                    if (text && text[0] >= '0' && text[0] <= '9' && text[1] == 0) {
                        float &digit = digits[std::size_t(text[0] - '0')];
                        digit = std::max(digit, choice.Confidence());
                    }
                } while (choice.Next());
                word.word.digitConfidence.push_back(digits);
            }
            word.word.glyphs.emplace_back(symbol.left, symbol.top, symbol.right - symbol.left, symbol.bottom - symbol.top);
        } while (it->Next(tesseract::RIL_SYMBOL));
        for (Gathered &g : gathered) {
            dropCharacter(g.word, [&](qsizetype i) {
                // A quote mark at a word's end is the edge of a picture cut
                // off beside the text ("'8"): no name or amount begins or
                // ends in one.
                // (The characters before are asked first, and dropped.)
                const QString &text = g.word.text;
                if (isQuote(text[i]) && (i == 0 || std::all_of(text.begin() + i, text.end(), isQuote)))
                    return true;
                // A glyph read twice, once as a digit and once as a letter
                // drawn like one ("8g" for "8", "l1" for "1"): their boxes
                // overlap by much of the wider one, far more than a narrow
                // letter kerned against a digit does ("4l" of "Ace4life").
                if (g.word.glyphs.size() != std::size_t(text.size()) || digitsLike(text[i]).empty())
                    return false;
                for (const qsizetype j : {i - 1, i + 1}) {
                    if (j < 0 || j >= text.size() || !text[j].isDigit())
                        continue;
                    const cv::Rect &a = g.word.glyphs[std::size_t(i)], &b = g.word.glyphs[std::size_t(j)];
                    const int across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                    if (across >= 0.4 * std::max(a.width, b.width))
                        return true;
                }
                return false;
            });
            if (!g.valid || g.word.text.isEmpty())
                continue;
            if (g.count) {
                g.word.left = g.inkLeft;
                g.word.right = g.inkRight;
                g.word.symbolConfidence = g.sum / float(g.count);
            }
            reading.words.push_back(std::move(g.word));
        }
    }
    api.Clear();
    return reading;
}

// The two sides of the widest run of blank columns inside a line, when it is
// wide enough to part two things (a third of the working glyph height).
std::optional<std::pair<TextImagePreprocessor::TextLine, TextImagePreprocessor::TextLine>>
splitAtWidestGap(const TextImagePreprocessor::TextLine &line)
{
    const cv::Mat &image = line.image;
    std::vector<bool> blank(std::size_t(image.cols), true);
    for (int y = 0; y < image.rows; ++y) {
        const uchar *row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (row[x] < 160)
                blank[std::size_t(x)] = false;
        }
    }
    int first = 0, last = image.cols - 1;
    while (first < image.cols && blank[std::size_t(first)])
        ++first;
    while (last >= 0 && blank[std::size_t(last)])
        --last;
    int bestStart = -1, bestWidth = 0;
    for (int x = first; x <= last;) {
        if (!blank[std::size_t(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end <= last && blank[std::size_t(end)])
            ++end;
        if (end - x > bestWidth) {
            bestWidth = end - x;
            bestStart = x;
        }
        x = end;
    }
    if (bestStart < 0 || bestWidth < 9)
        return std::nullopt;
    const int cut = bestStart + bestWidth / 2;
    return std::make_pair(linePart(line, first, cut), linePart(line, cut, last + 1));
}

// Whether one reading is another with an underscore read where the other has
// a gap between two words ("x_Ronin", "x Ronin"), and otherwise the same.
bool underscoresGap(const Reading &withBar, const Reading &withGap)
{
    const QString bar = withBar.text(), gap = withGap.text();
    if (bar.size() != gap.size() || bar == gap)
        return false;
    for (qsizetype i = 0; i < bar.size(); ++i) {
        if (bar[i] != gap[i] && !(bar[i] == u'_' && gap[i] == u' '))
            return false;
    }
    return true;
}

// Whether an underscore spans some of the columns [from, to] of a line: a
// thin bar low in the line, about a letter wide.
bool underscoreBetween(const TextImagePreprocessor::TextLine &line, int from, int to)
{
    const cv::Mat &image = line.image;
    const int height = std::max(image.rows - 2 * line.margin, 1);
    cv::Mat scratch;
    const double inkThreshold = cv::threshold(image, scratch, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const std::vector<Bar> bars = findBars(image, inkThreshold);
    return std::any_of(bars.begin(), bars.end(), [&](const Bar &bar) {
        const int width = bar.right - bar.left + 1;
        return bar.bottom - bar.top + 1 <= 0.2 * height && width >= 0.3 * height && width <= 1.5 * height
            && bar.top >= line.margin + 0.6 * height && bar.left <= to && bar.right >= from;
    });
}

// Whether the gap between two words is underlined: ink low in the line across
// most of the gap, nothing above it. An underscore that touches a letter's
// descender ("g_") is no bar of its own, yet it fills the gap's foot all the same.
bool gapUnderlined(const cv::Mat &image, const Word &before, const Word &after, int lineTop, int lineBottom)
{
    const int height = std::max(lineBottom - lineTop, 1);
    int left = before.right + 1, right = after.left - 1;
    if (right - left < 2) {
        left -= 2;
        right += 2;
    }
    left = std::max(left, 0);
    right = std::min(right, image.cols - 1);
    const int footTop = lineTop + int(0.6 * height), footBottom = std::min(image.rows - 1, lineBottom + height / 3);
    const int upperBottom = lineTop + int(0.5 * height);
    if (right < left || footTop > footBottom)
        return false;
    auto upper = [&](int x) {
        for (int y = std::max(lineTop, 0); y < upperBottom; ++y) {
            if (image.at<uchar>(y, x) < 128)
                return true;
        }
        return false;
    };
    // The recogniser's boxes may leave the edge of a letter in the gap ("Queen"
    // "joe", the underscore touching the "n"): columns inked high at the gap's
    // ends are the letters'. Not so between the hollow letters of an outline,
    // whose underscore is hollow too: two bars where the gap's foot is inked.
    const int from = left, to = right;
    while (right - left >= 2 && upper(left))
        ++left;
    while (right - left >= 2 && upper(right))
        --right;
    const bool trimmed = left > from || right < to;
    for (int x = left; x <= right && trimmed; ++x) {
        int runs = 0;
        for (int y = footTop; y <= footBottom; ++y)
            runs += image.at<uchar>(y, x) < 128 && (y == footTop || image.at<uchar>(y - 1, x) >= 128) ? 1 : 0;
        if (runs >= 2)
            return false;
    }
    int underlined = 0;
    for (int x = left; x <= right; ++x) {
        if (upper(x))
            return false;
        bool foot = false;
        for (int y = footTop; y <= footBottom && !foot; ++y)
            foot = image.at<uchar>(y, x) < 128;
        underlined += foot ? 1 : 0;
    }
    return underlined >= 0.7 * (right - left + 1);
}

// The second text appended to the first, as one observation.
void join(TextObservation &first, const TextObservation &second)
{
    first.text += second.text;
    first.box = Rect::fromQRectF(first.box.toQRectF().united(second.box.toQRectF()));
    first.confidence = std::min(first.confidence, second.confidence);
}

// Whether two words are the halves of one number parted at its separator
// ("5," "00", "1." "250", "40" ",862.67"): no amount holds a space beside a
// separator.
bool splitsNumber(const QString &before, const QString &after)
{
    auto isSeparator = [](QChar c) { return c == u',' || c == u'.'; };
    if (before.size() >= 2 && isSeparator(before.back()) && before[before.size() - 2].isDigit() && !after.isEmpty()
        && after.front().isDigit())
        return true;
    return !before.isEmpty() && before.back().isDigit() && after.size() >= 2 && isSeparator(after[0])
        && after[1].isDigit();
}

// The text before its last underscore when the text ends in one ("Hero_"),
// read with a point after it ("Kat_.") or read as a point after a word
// ("Gamble."): the recogniser takes the bar's end, or a bar a few pixels
// long, for a point. (A letter and a point, "g.", is a chip read as text.)
// Empty when it does not.
QString beforeEndingUnderscore(const QString &text)
{
    QString stem = text;
    if (stem.endsWith(u"_."))
        stem.chop(2);
    else if (stem.endsWith(u'_')
             || (stem.endsWith(u'.') && stem.size() >= 3 && stem[stem.size() - 2].isLetter()
                 && stem[stem.size() - 3].isLetterOrNumber()))
        stem.chop(1);
    else
        return QString();
    return !stem.isEmpty() && stem.back().isLetterOrNumber() ? stem : QString();
}

// Whether a text ending in an underscore goes on in the next ("Hero_" "Sam"):
// no name ends in one, so the recogniser has parted a name where its
// underscore left a gap wider than a space.
bool continuesAfterUnderscore(const QString &before, const QString &after)
{
    return !beforeEndingUnderscore(before).isEmpty() && !after.isEmpty() && after.front().isLetterOrNumber();
}

// The recogniser puts spaces where the line shows none: for an underscore it
// cannot read ("prozed 59"; its boxes for the letters around it may even cover
// the bar) and between letters that stand a little apart ("Jackf lop"). Each
// underscore the line shows and the text lacks turns a space into one, from
// the left; when the text's columns hold no run of blank columns as wide as a
// space, the spaces left are dropped.
QString spacesAsShown(const QString &text, const cv::Mat &image, const std::vector<Bar> &bars, int left, int right,
                      int lineTop, int lineBottom)
{
    if (!text.contains(QLatin1Char(' ')))
        return text;
    const int height = std::max(lineBottom - lineTop, 1);
    left = std::max(left, 0);
    right = std::min(right, image.cols - 1);
    int run = 0, widest = 0;
    for (int x = left; x <= right; ++x) {
        bool blank = true;
        for (int y = 0; y < image.rows && blank; ++y)
            blank = image.at<uchar>(y, x) >= 160;
        run = blank ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    const bool blankGap = widest >= 0.2 * height;
    const qsizetype shown = std::count_if(bars.begin(), bars.end(), [&](const Bar &bar) {
        const int width = bar.right - bar.left + 1;
        return bar.bottom - bar.top + 1 <= 0.2 * height && width >= 0.3 * height && width <= 1.5 * height
            && bar.top >= lineTop + 0.6 * height && bar.left >= left - 2 && bar.right <= right + 2;
    });
    qsizetype missing = shown - text.count(QLatin1Char('_'));
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u' ') {
            result += text[i];
            continue;
        }
        const bool besideUnderscore = (i > 0 && text[i - 1] == u'_') || (i + 1 < text.size() && text[i + 1] == u'_');
        if (!besideUnderscore && missing > 0) {
            result += QLatin1Char('_');
            --missing;
        } else if (blankGap) {
            result += QLatin1Char(' ');
        }
    }
    return result;
}

TextObservation toObservation(const Piece &piece, const TextImagePreprocessor::TextLine &line,
                              const std::vector<Bar> &bars, int sourceWidth, int sourceHeight)
{
    int left = piece.words.front().left, top = piece.words.front().top;
    int right = piece.words.front().right, bottom = piece.words.front().bottom;
    QString text;
    float confidenceSum = 0;
    for (std::size_t i = 0; i < piece.words.size(); ++i) {
        const Word &word = piece.words[i];
        left = std::min(left, word.left);
        top = std::min(top, word.top);
        right = std::max(right, word.right);
        bottom = std::max(bottom, word.bottom);
        if (i > 0) {
            const Word &previous = piece.words[i - 1];
            if (splitsNumber(previous.text, word.text))
                ; // "5," and "00": a monospaced face spaces a separator widely
            else if (!gapHoldsUnderscore(bars, previous, word, piece.lineTop, piece.lineBottom)
                     && !gapUnderlined(line.image, previous, word, piece.lineTop, piece.lineBottom))
                text += QLatin1Char(' ');
            else if (!previous.text.endsWith(QLatin1Char('_')) && !word.text.startsWith(QLatin1Char('_')))
                text += QLatin1Char('_');
        }
        text += word.text;
        confidenceSum += word.confidence;
    }
    text = spacesAsShown(text, line.image, bars, left, right, piece.lineTop, piece.lineBottom);
    // Back from line pixels (cut, scaled, with a margin) to fractions of the source.
    auto sourceX = [&](int x) { return ((x - line.margin) / (line.scale * line.squeeze) + line.origin.x) / sourceWidth; };
    auto sourceY = [&](int y) { return ((y - line.margin) / line.scale + line.origin.y) / sourceHeight; };
    TextObservation observation;
    observation.text = text;
    observation.box = Rect{sourceX(left), sourceY(top), sourceX(right) - sourceX(left), sourceY(bottom) - sourceY(top)};
    observation.confidence = std::clamp(confidenceSum / float(piece.words.size()) / 100.0f, 0.0f, 1.0f);
    return observation;
}


// The characters of a word that look like a digit beside a digit, with
// nothing but digits after them ("rosa3l", "ninjal9", "tilt5S", "nitg2"): the
// recogniser picks the letter when it is about as sure of the digit. Letters
// after them make them the first letter of a word after a number ("JJ4life",
// not "JJ41ife").
std::vector<qsizetype> digitsInDoubt(const QString &text)
{
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView after = QStringView(text).mid(i + 1);
        const bool digitsAfter = std::all_of(after.begin(), after.end(), [](QChar c) { return c.isDigit(); });
        if (!digitsLike(text[i]).empty() && digitsAfter
            && ((i > 0 && text[i - 1].isDigit()) || (i + 1 < text.size() && text[i + 1].isDigit())))
            positions.push_back(i);
    }
    return positions;
}

// A letter after a letter or a digit that stands as tall and as wide as a
// digit, neither a small letter nor one reaching below the line ("x0nuts"
// read "xOnuts", "Oz8nuts" read "Ozsnuts", "DJ8tilt" read "DJBtilt"): the
// recogniser takes a digit among letters for the letter it looks most like,
// and only its alternatives tell the two apart. Stems ("l", "J") hold a "1"
// or a "3" among theirs too often to be asked. A letter the recogniser was
// all but certain of is not asked either (most capitals of "DJ" or "AA").
std::vector<qsizetype> tallLettersInDoubt(const Word &word, float sureLetterConfidence)
{
    std::vector<qsizetype> positions;
    const QString &text = word.text;
    if (word.glyphs.size() != std::size_t(text.size()) || word.glyphConfidence.size() != std::size_t(text.size())
        || text.size() < 2)
        return positions;
    int top = word.glyphs[0].y;
    std::vector<int> bottoms;
    for (const cv::Rect &glyph : word.glyphs) {
        top = std::min(top, glyph.y);
        bottoms.push_back(glyph.y + glyph.height);
    }
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    const int baseline = bottoms[bottoms.size() / 2];
    const int height = std::max(baseline - top, 1);
    for (qsizetype i = 1; i < text.size(); ++i) {
        const cv::Rect &glyph = word.glyphs[std::size_t(i)];
        if (text[i].isLetter() && digitsLike(text[i]) != u"1" && text[i - 1].isLetterOrNumber()
            && glyph.y - top <= 0.2 * height && glyph.y + glyph.height - baseline <= 0.1 * height && glyph.width >= 0.5 * height
            && word.glyphConfidence[std::size_t(i)] < sureLetterConfidence)
            positions.push_back(i);
    }
    return positions;
}

// A serif 1 right after a currency sign may read as an l ("€1" read "€l"),
// and with no digit beside it the recogniser's alternatives hold no 1 at
// all. A word of a currency sign and, after it, nothing but digits and
// stems that look like a 1 is an amount: its stems are ones.
void oneAfterCurrencySign(Word &word)
{
    if (word.text.size() < 2 || word.text[0].category() != QChar::Symbol_Currency)
        return;
    const QStringView rest = QStringView(word.text).mid(1);
    if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); })
        || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit() || digitsLike(c) == u"1"; }))
        return;
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        if (!word.text[i].isDigit())
            word.text[i] = u'1';
    }
}

// Such a character becomes the digit when the recogniser, asked for its
// alternatives, holds the digit nearly as likely, unless the word shows the
// same letter elsewhere drawn alike ("roll89": the second "l" is the first's
// twin). Only lines with one are read again, with the alternatives kept
// (which costs time on every line).
void settleDigits(tesseract::TessBaseAPI &api, Reading &reading, const TextRecognizer::Settings &settings)
{
    if (std::none_of(reading.words.begin(), reading.words.end(), [&](const Word &word) {
            return !digitsInDoubt(word.text).empty()
                || !tallLettersInDoubt(word, settings.sureLetterConfidence).empty();
        }))
        return;
    api.SetVariable("lstm_choice_mode", "2");
    const Reading again = recognise(api, reading.line, settings.pageSegMode, true);
    api.SetVariable("lstm_choice_mode", "0");
    if (again.words.size() != reading.words.size())
        return;
    for (std::size_t w = 0; w < reading.words.size(); ++w) {
        Word &word = reading.words[w];
        const Word &alternative = again.words[w];
        if (alternative.text != word.text || alternative.digitConfidence.size() != std::size_t(word.text.size()))
            continue;
        const std::vector<qsizetype> besideDigits = digitsInDoubt(word.text);
        std::vector<qsizetype> positions = besideDigits;
        for (const qsizetype i : tallLettersInDoubt(word, settings.sureLetterConfidence)) {
            if (std::find(positions.begin(), positions.end(), i) == positions.end())
                positions.push_back(i);
        }
        const QString original = word.text;
        for (const qsizetype i : positions) {
            const cv::Rect &glyph = alternative.glyphs[std::size_t(i)];
            bool twin = false;
            for (qsizetype j = 0; j < word.text.size(); ++j) {
                const cv::Rect &other = alternative.glyphs[std::size_t(j)];
                twin |= j != i && word.text[j] == word.text[i] && std::abs(other.width - glyph.width) <= 1
                    && std::abs(other.height - glyph.height) <= 1 && std::abs(other.y - glyph.y) <= 1;
            }
            if (twin)
                continue;
            const bool nearDigits = std::find(besideDigits.begin(), besideDigits.end(), i) != besideDigits.end();
            const std::u16string_view candidates = nearDigits ? digitsLike(original[i]) : u"0123456789";
            const float needed = !nearDigits ? settings.likelyDigitAmongLettersConfidence
                : candidates == u"1"         ? settings.likelyOneConfidence
                                             : settings.likelyDigitConfidence;
            char16_t best = 0;
            float bestConfidence = needed;
            for (const char16_t digit : candidates) {
                const float confidence = alternative.digitConfidence[std::size_t(i)][std::size_t(digit - u'0')];
                if (confidence >= bestConfidence) {
                    best = digit;
                    bestConfidence = confidence;
                }
            }
            if (best)
                word.text[i] = QChar(best);
        }
    }
}

// A monospaced face sets a separator as wide as a digit, and the recogniser
// may read it as a word of its own between the number's groups ("106" ","
// "36"): alone it would be dropped as a stray mark and the number read as two.
// A lone separator between a word ending in a digit and one beginning with a
// digit ends the first word, which then goes on in the second.
void joinLoneSeparators(std::vector<Word> &words)
{
    for (std::size_t i = 1; i + 1 < words.size();) {
        const QString &mark = words[i].text;
        if (mark.size() != 1 || (mark[0] != u',' && mark[0] != u'.') || words[i - 1].text.isEmpty()
            || !words[i - 1].text.back().isDigit() || words[i + 1].text.isEmpty() || !words[i + 1].text.front().isDigit()) {
            ++i;
            continue;
        }
        Word &before = words[i - 1];
        const Word &separator = words[i];
        before.text += separator.text;
        before.right = std::max(before.right, separator.right);
        before.top = std::min(before.top, separator.top);
        before.bottom = std::max(before.bottom, separator.bottom);
        before.confidence = std::min(before.confidence, separator.confidence);
        before.glyphs.insert(before.glyphs.end(), separator.glyphs.begin(), separator.glyphs.end());
        before.digitConfidence.insert(before.digitConfidence.end(), separator.digitConfidence.begin(),
                                      separator.digitConfidence.end());
        before.glyphConfidence.insert(before.glyphConfidence.end(), separator.glyphConfidence.begin(),
                                      separator.glyphConfidence.end());
        words.erase(words.begin() + std::ptrdiff_t(i));
    }
}

// Whether a word is an amount as read: amount characters, perhaps shortened.
bool isAmountWord(const QString &text)
{
    return std::all_of(text.begin(), text.end() - (endsShortened(text) ? 1 : 0), isAmountCharacter);
}

// A point or comma set tight in a light face ("1.461" read "1461", "47.9K"
// read "479K") is left out by the recogniser though the line shows it: a
// small piece of ink on the digits' baseline between two digits, with no
// ink right above it (a piece of a digit's stroke has the stroke above it)
// and no character read there. Each such piece becomes a separator, when
// the amount that makes is one (its thousands groups whole).
Word withSeparatorsShown(const Word &word, const cv::Mat &image, int baseline, int height)
{
    Word restored = word;
    const cv::Rect band = cv::Rect(word.left, baseline - height, word.right - word.left + 1, height + height / 2)
        & cv::Rect(0, 0, image.cols, image.rows);
    if (band.empty())
        return restored;
    // Faint digits ("120" in grey) come apart at a fixed ink level.
    cv::Mat ink;
    cv::threshold(image(band), ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> pieces = ConnectedComponents::label(ink, labels, 8);
    for (std::size_t label = 1; label < pieces.size(); ++label) {
        const cv::Rect piece = pieces[label].box + band.tl();
        const int middle = piece.x + piece.width / 2;
        if (3 * piece.width > height || 2 * piece.height > height || piece.y < baseline - 0.4 * height
            || piece.br().y < baseline - std::max(1, height / 10) || piece.br().y > baseline + 0.35 * height)
            continue;
        const std::vector<cv::Rect> &glyphs = restored.glyphs;
        auto centre = [&](qsizetype i) { return glyphs[std::size_t(i)].x + glyphs[std::size_t(i)].width / 2; };
        qsizetype at = 1;
        while (at < restored.text.size() && centre(at) <= middle)
            ++at;
        if (at >= restored.text.size() || centre(at - 1) >= middle || !restored.text[at - 1].isDigit()
            || !restored.text[at].isDigit())
            continue;
        const int above = std::max(band.y, piece.y - int(0.35 * height));
        if (piece.y > above && cv::countNonZero(ink(cv::Rect(piece.x, above, piece.width, piece.y - above) - band.tl())) > 0)
            continue;
        // A bit of a digit's thin stroke, parted from it by smoothing, lies
        // within the digit's columns; a point stands between digits.
        const bool underDigit = std::any_of(pieces.begin() + 1, pieces.end(), [&](const auto &other) {
            const cv::Rect box = other.box + band.tl();
            const int across = std::min(box.br().x, piece.br().x) - std::max(box.x, piece.x);
            return 2 * box.height >= height && 2 * across > piece.width;
        });
        if (underDigit || 2 * pieces[label].area < piece.area())
            continue;
        // A separator of a whole amount stands before cents or a group of
        // thousands; only a shortened one ("47.9K") holds a lone digit after.
        qsizetype digitsAfter = 0;
        while (at + digitsAfter < restored.text.size() && restored.text[at + digitsAfter].isDigit())
            ++digitsAfter;
        if (digitsAfter < 2 && !endsShortened(restored.text))
            continue;
        restored.text.insert(at, u'.');
        restored.glyphs.insert(restored.glyphs.begin() + at, piece);
        if (!restored.glyphConfidence.empty())
            restored.glyphConfidence.insert(restored.glyphConfidence.begin() + at, restored.symbolConfidence);
        if (!restored.digitConfidence.empty())
            restored.digitConfidence.insert(restored.digitConfidence.begin() + at, std::array<float, 10>{});
    }
    return restored;
}

// The row below the lowest ink of a glyph's box, in a word's ink (its band
// thresholded at the word's own level); -1 where the box holds none.
int inkBottom(const cv::Mat &ink, const cv::Rect &band, const cv::Rect &box)
{
    const cv::Rect glyph = box & band;
    if (glyph.empty())
        return -1;
    const cv::Mat inside = ink(glyph - band.tl());
    for (int y = inside.rows - 1; y >= 0; --y)
        if (cv::countNonZero(inside.row(y)) > 0)
            return glyph.y + y + 1;
    return -1;
}

// An amount with thousands groups and cents ("1.416,18", "1,200.00") marks
// them apart: its decimal mark is the other separator. Read all alike
// ("1.416.18"), the two kinds still differ in ink: the one whose ink reaches
// clearly lower than the others' is the comma, and they are the points; or
// the others reach lower, and the decimal mark is the point.
void tellDecimalMarkApart(Word &word, const cv::Mat &image, int height)
{
    const QString &text = word.text;
    std::vector<qsizetype> separators;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u',' || text[i] == u'.')
            separators.push_back(i);
    }
    if (separators.size() < 2)
        return;
    const QChar kind = text[separators.front()];
    qsizetype start = 0;
    while (start < text.size() && text[start].category() == QChar::Symbol_Currency)
        ++start;
    const qsizetype last = separators.back();
    // Groups of three between separators, one to three digits before the
    // first, two cents after the last.
    if (text.size() - last - 1 != 2 || separators.front() - start < 1 || separators.front() - start > 3)
        return;
    for (std::size_t k = 0; k < separators.size(); ++k) {
        if (text[separators[k]] != kind)
            return;
        if (k + 1 < separators.size() && separators[k + 1] - separators[k] != 4)
            return;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!text[i].isDigit() && text[i] != kind)
            return;
    }
    // A comma's tail is thin and may be faint, and the recogniser's box may
    // leave it out: its ink is looked for down to a light grey, below the box.
    auto bottom = [&](qsizetype i) {
        const cv::Rect &glyph = word.glyphs[std::size_t(i)];
        const int side = height / 8;
        const cv::Rect reach = cv::Rect(glyph.x - side, glyph.y, glyph.width + 2 * side, glyph.height + height / 2)
            & cv::Rect(0, 0, image.cols, image.rows);
        for (int y = reach.br().y - 1; y >= reach.y; --y) {
            const uchar *row = image.ptr<uchar>(y);
            for (int x = reach.x; x < reach.br().x; ++x)
                if (row[x] < 192)
                    return y + 1;
        }
        return -1;
    };
    const int lastBottom = bottom(last);
    int othersBottom = -1;
    for (std::size_t k = 0; k + 1 < separators.size(); ++k) {
        const int b = bottom(separators[k]);
        if (b < 0)
            return;
        othersBottom = othersBottom < 0 ? b : std::max(othersBottom, b);
    }
    if (lastBottom < 0)
        return;
    const int apart = std::max(2, height / 10);
    QChar decimal;
    if (lastBottom >= othersBottom + apart)
        decimal = u',';
    else if (othersBottom >= lastBottom + apart)
        decimal = u'.';
    else
        return;
    for (const qsizetype i : separators)
        word.text[i] = i == last ? decimal : QChar(decimal == u',' ? u'.' : u',');
}

// The recogniser tells a point from a comma poorly in small digits
// ("$21.606" read "$21,606"), yet the two differ plainly: a comma's tail
// reaches below the digits' baseline, a point stays on it. Each separator
// of a word of amount characters whose box says so plainly is read by it.
// The recogniser's boxes of some digits (a "0" in Carlito) reach below their
// ink, and the boxes' baseline with them, so that a comma's box seems to
// stand on it ("1,000.00" read "1.000.00"): a separator whose ink reaches
// below the digits' ink is a comma whatever the boxes say. The ink is taken
// at the word's own level, as a fixed one loses the foot of faint digits
// and would make their points commas.
void settleSeparators(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || !isAmountWord(word.text))
        return;
    cv::Rect band;
    for (const cv::Rect &glyph : word.glyphs)
        band |= glyph;
    band &= cv::Rect(0, 0, image.cols, image.rows);
    if (band.empty())
        return;
    cv::Mat ink;
    cv::threshold(image(band), ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    std::vector<int> bottoms, heights, inkBottoms;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (word.text[i].isDigit()) {
            bottoms.push_back(word.glyphs[std::size_t(i)].br().y);
            heights.push_back(word.glyphs[std::size_t(i)].height);
            if (const int bottom = inkBottom(ink, band, word.glyphs[std::size_t(i)]); bottom >= 0)
                inkBottoms.push_back(bottom);
        }
    }
    if (bottoms.size() < 2)
        return;
    const int baseline = upperMedian(bottoms), height = upperMedian(heights);
    const std::optional<int> inkBaseline =
        inkBottoms.size() < 2 ? std::nullopt : std::optional(upperMedian(inkBottoms));
    // A shortened amount's separator as the recogniser read it is kept: its
    // box is the recogniser's own there, and less sure than its reading.
    const bool shortened = endsShortened(word.text);
    auto settle = [&](Word &settled) {
        for (qsizetype i = 0; i < settled.text.size(); ++i) {
            const cv::Rect &glyph = settled.glyphs[std::size_t(i)];
            const QChar c = settled.text[i];
            if ((c != u',' && c != u'.') || 2 * glyph.width > height || 2 * glyph.height > height
                || (shortened && std::find(word.glyphs.begin(), word.glyphs.end(), glyph) != word.glyphs.end()))
                continue;
            if (inkBaseline && inkBottom(ink, band, glyph) >= *inkBaseline + std::max(2, height / 10))
                settled.text[i] = u',';
            else if (glyph.br().y <= baseline)
                settled.text[i] = u'.';
            else if (glyph.br().y >= baseline + std::max(2, height / 10))
                settled.text[i] = u',';
        }
    };
    Word restored = withSeparatorsShown(word, image, baseline, height);
    settle(restored);
    if (restored.text.size() == word.text.size() || AmountParser::parseAmount(restored.text))
        word = std::move(restored);
    else
        settle(word);
    tellDecimalMarkApart(word, image, height);
}

// The first row with ink in a glyph's columns, and whether its top part
// stands apart before its middle: a blank row, or (a bold face's dot touching
// its stem) a row of far less ink than some row above it and some row below it.
int glyphInkTop(const cv::Mat &image, const cv::Rect &box, bool &parted)
{
    const cv::Rect glyph = box & cv::Rect(0, 0, image.cols, image.rows);
    int top = -1;
    parted = false;
    std::vector<int> darkness;
    // The recogniser's box may leave a dot out.
    for (int y = std::max(glyph.y - glyph.height / 2, 0); y < glyph.y + glyph.height / 2; ++y) {
        const uchar *row = image.ptr<uchar>(y);
        const bool ink = std::any_of(row + glyph.x, row + glyph.x + glyph.width, [](uchar v) { return v < 128; });
        if (ink && top < 0)
            top = y;
        if (top < 0)
            continue;
        parted |= !ink;
        int dark = 0;
        for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
            dark += 255 - row[x];
        darkness.push_back(dark);
    }
    for (std::size_t y = 1; y + 1 < darkness.size() && !parted; ++y) {
        const int above = *std::max_element(darkness.begin(), darkness.begin() + std::ptrdiff_t(y));
        const int below = *std::max_element(darkness.begin() + std::ptrdiff_t(y) + 1, darkness.end());
        parted = 10 * darkness[y] < 7 * std::min(above, below);
    }
    return top;
}

bool standsAtSmallHeight(QChar c) { return QStringView(u"acemnorsuvwxz").contains(c); }

// The ink tops of a word's letters from its character "from" on that `picks`
// takes. A box's edges may take in a neighbour's ascender ("e" beside "f",
// "a" beside "d"): each letter's top is measured in the middle half of its
// box.
template <typename Pick>
std::vector<int> letterTops(const Word &word, const cv::Mat &image, qsizetype from, Pick picks)
{
    std::vector<int> tops;
    for (qsizetype i = from; i < word.text.size(); ++i) {
        bool parted = false;
        cv::Rect middle = word.glyphs[std::size_t(i)];
        middle.x += middle.width / 4;
        middle.width = std::max(middle.width / 2, 1);
        if (picks(word.text[i]))
            if (const int top = glyphInkTop(image, middle, parted); top >= 0)
                tops.push_back(top);
    }
    return tops;
}

// In many faces a capital "J" reaches below the line as a "j" does, and the
// recogniser reads it small ("Dealerjoe"). A "J" is one stroke from the
// height of the capitals down; a "j" stands as high as the small letters,
// with its dot apart above them. A name may hold more capitals and digits
// than small letters ("Dj4rosa"), or no small letter without an ascender
// at all ("Jj_tilt"): the j is measured against the small letters where
// there are some, else against the capitals and digits.
void capitaliseUndottedJ(Word &word, const cv::Mat &image)
{
    if (!word.text.contains(u'j') || word.glyphs.size() != std::size_t(word.text.size()) || word.text.size() < 3)
        return;
    std::vector<int> smallTops = letterTops(word, image, 0, standsAtSmallHeight);
    std::vector<int> tallTops = letterTops(word, image, 0, [](QChar c) { return c.isUpper() || c.isDigit(); });
    if (smallTops.empty() && tallTops.empty())
        return;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (word.text[i] != u'j')
            continue;
        bool parted = false;
        const int top = glyphInkTop(image, word.glyphs[std::size_t(i)], parted);
        const double slack = 0.15 * word.glyphs[std::size_t(i)].height;
        const bool capitalHigh = smallTops.empty() ? top <= upperMedian(tallTops) + slack
                                                   : top < upperMedian(smallTops) - slack;
        if (top >= 0 && !parted && capitalHigh)
            word.text[i] = u'J';
    }
}
// The recogniser takes a word's first letter for a capital where both cases
// share one shape ("X_vega", "Chip_Fish"). Drawn no higher than the small
// letters after it, and clearly lower than its capitals, digits and tall
// letters, it is a small one. (A letter's box may take in some of its
// neighbour's ink: tops measured in it are rough, both kinds are asked.)
void lowerCaseForSmallFirstLetter(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || word.text.size() < 3
        || !QStringView(u"COSUVWXZ").contains(word.text[0]))
        return;
    std::vector<int> smallTops = letterTops(word, image, 1, standsAtSmallHeight);
    std::vector<int> tallTops = letterTops(
        word, image, 1, [](QChar c) { return c.isUpper() || c.isDigit() || QStringView(u"bdfhklt").contains(c); });
    bool parted = false;
    const int top = glyphInkTop(image, word.glyphs.front(), parted);
    const double slack = 0.15 * word.glyphs.front().height;
    if (smallTops.size() >= 2 && top >= upperMedian(smallTops) - slack
        && (tallTops.empty() || top > upperMedian(tallTops) + slack))
        word.text[0] = word.text[0].toLower();
}

// A name parted after its underscore ("Hero_" "Sam"): where the underscore
// leaves a wide gap, the two sides come as lines of their own. No name ends in
// an underscore, so a text that does goes on in the text just after it on the
// same line.
void joinAcrossUnderscores(std::vector<TextObservation> &observations, const QSize &size)
{
    for (std::size_t a = 0; a < observations.size(); ++a) {
        for (std::size_t b = 0; b < observations.size(); ++b) {
            TextObservation &first = observations[a];
            const TextObservation &next = observations[b];
            if (a == b || !continuesAfterUnderscore(first.text, next.text))
                continue;
            const double height = first.box.height * size.height();
            const double gap = (next.box.x - first.box.maxX()) * size.width();
            // A point read at the bar's end may take in the next letter's foot
            // ("TigerJoe_." over the "1" of "1890").
            const double overlap = first.text.endsWith(u"_.") ? 0.5 * height : 0.2 * height;
            if (std::abs(next.box.midY() - first.box.midY()) * size.height() > 0.5 * height || gap < -overlap
                || gap > 1.5 * height)
                continue;
            first.text = beforeEndingUnderscore(first.text) + u'_';
            join(first, next);
            observations.erase(observations.begin() + std::ptrdiff_t(b));
            if (b < a)
                --a;
            b = std::size_t(-1); // the joined text may go on again ("Ace_" "Hero_" "15")
        }
    }
}

// The ink of a glyph inside its box: the smallest box round its dark pixels.
cv::Rect inkBox(const cv::Mat &image, const cv::Rect &box)
{
    const cv::Rect glyph = box & cv::Rect(0, 0, image.cols, image.rows);
    if (glyph.empty())
        return {};
    const cv::Mat ink = image(glyph) < 128;
    return cv::countNonZero(ink) == 0 ? cv::Rect() : cv::boundingRect(ink) + glyph.tl();
}

// Whether the ring of ink in a glyph's box holds a dot apart in its hole.
// The ring is the largest piece of ink in the box, and must be the glyph's
// own (a box may take in a neighbour, whose ink may close round ground of
// its own); a hole is ground it closes round, of a fair share of its box (a
// thin stroke's steps close round specks). A dot is a small share of its
// hole: a speck is noise, and an outlined letter's inner edge is a ring.
bool ringHoldsDot(const cv::Mat &image, const cv::Rect &glyph)
{
    const cv::Rect box = (glyph + cv::Size(2, 2) - cv::Point(1, 1)) & cv::Rect(0, 0, image.cols, image.rows);
    if (box.width < 5 || box.height < 5)
        return false;
    const cv::Mat ink = image(box) < 128;
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> pieces = ConnectedComponents::label(ink, labels, 8);
    std::size_t ring = 0;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        if (!ring || pieces[p].area > pieces[ring].area)
            ring = p;
    }
    if (!ring || pieces[ring].box.width > glyph.width + 2)
        return false;
    cv::Mat groundLabels;
    const std::vector<ConnectedComponents::Component> grounds =
        ConnectedComponents::label(labels != int(ring), groundLabels, 4);
    const cv::Rect &outer = pieces[ring].box;
    int holes = 0, dot = 0, hollow = 0;
    for (std::size_t g = 1; g < grounds.size(); ++g) {
        const cv::Rect &hole = grounds[g].box;
        if (hole.x == 0 || hole.y == 0 || hole.br().x == box.width || hole.br().y == box.height
            || 10 * grounds[g].area < outer.area())
            continue;
        ++holes;
        dot = cv::countNonZero(ink & (groundLabels == int(g)));
        hollow = grounds[g].area;
    }
    return holes == 1 && 20 * dot >= hollow && 3 * dot <= hollow;
}

// A zero drawn with a dot inside (most monospaced faces) may read as a ring
// without one, an "O", an "o" or a "Q", where its dot is small ("Oz0nuts",
// "q0gold"): no letter holds a dot in its hole.
void zeroForDottedRing(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        if (QStringView(u"OoQ").contains(word.text[i]) && word.text[i - 1].isLetterOrNumber()
            && ringHoldsDot(image, word.glyphs[std::size_t(i)]))
            word.text[i] = u'0';
    }
}

std::vector<cv::Rect> letterPieces(const Word &word, const cv::Mat &image);

// Each glyph's own piece of ink, where it has one: the one tall piece whose
// middle lies in the glyph's box, mostly inside it; an empty box for a glyph
// grown into a neighbour, or in pieces. Letters that touch elsewhere in the
// word leave the others their pieces.
std::vector<cv::Rect> ownPieces(const Word &word, const cv::Mat &image)
{
    std::vector<int> heights;
    for (const cv::Rect &glyph : word.glyphs)
        heights.push_back(glyph.height);
    std::vector<cv::Rect> own(word.glyphs.size());
    if (heights.empty())
        return own;
    const int height = upperMedian(heights);
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> pieces = ConnectedComponents::label(image < 128, labels, 8);
    for (std::size_t g = 0; g < word.glyphs.size(); ++g) {
        const cv::Rect &glyph = word.glyphs[g];
        int found = 0;
        for (std::size_t p = 1; p < pieces.size(); ++p) {
            const cv::Rect &box = pieces[p].box;
            const int middle = box.x + box.width / 2;
            if (2 * box.height >= height && middle >= glyph.x && middle < glyph.br().x) {
                ++found;
                own[g] = box;
            }
        }
        const int across = std::min(glyph.br().x, own[g].br().x) - std::max(glyph.x, own[g].x);
        if (found != 1 || 2 * across < own[g].width)
            own[g] = cv::Rect();
    }
    return own;
}

// Some faces draw their zero a round oval, too wide to tell from an O by
// its own shape ("JJ0ronin"). Beside the word's other letters it still is
// one: as wide as its round small letters (o, n, e), where an O stands
// clearly wider; or, where a face's zero is wider than its o, clearly
// narrower for its height than the o, where an O is as round. A monospaced
// face draws all of them one width; it sets the middles of its letters
// evenly apart, where other faces set an l closer to its neighbours than an
// n, and is left out. Measured on the letters' own pieces of ink (the
// recogniser's boxes take in their neighbours' edges); letters without one
// (grown into a neighbour) are left out of the measure.
bool zeroBesideRoundLetters(const Word &word, const std::vector<cv::Rect> &letters, qsizetype i)
{
    int round = 0;
    double oShape = 0;
    for (qsizetype j = 0; j < word.text.size(); ++j) {
        const cv::Rect &letter = letters[std::size_t(j)];
        if (j != i && QStringView(u"acenou").contains(word.text[j]))
            round = std::max(round, letter.width);
        if (j != i && word.text[j] == u'o' && !letter.empty())
            oShape = std::max(oShape, double(letter.width) / letter.height);
    }
    int nearest = std::numeric_limits<int>::max(), farthest = 0;
    for (std::size_t j = 1; j < letters.size(); ++j) {
        if (letters[j].empty() || letters[j - 1].empty())
            continue;
        const int step = (letters[j].x + letters[j].br().x) - (letters[j - 1].x + letters[j - 1].br().x);
        nearest = std::min(nearest, step);
        farthest = std::max(farthest, step);
    }
    const cv::Rect &ink = letters[std::size_t(i)], &box = word.glyphs[std::size_t(i)];
    const int across = std::min(box.br().x, ink.br().x) - std::max(box.x, ink.x);
    const bool narrowerThanO = oShape > 0 && double(ink.width) / ink.height < 0.9 * oShape;
    return round > 0 && !ink.empty() && farthest > 1.35 * nearest && (ink.width <= 1.15 * round || narrowerThanO)
        && 2 * across >= ink.width;
}

// A zero in a name ("DJ0nuts", "mr0gold") reads as a capital O, for the
// recogniser expects letters among letters. In most faces an O is about as
// wide as it is tall and a zero a narrow oval. Where an O begins a part of a
// name it stays one: after an underscore ("o_Otter"), and after a small letter
// ("TiltOtter") unless it is clearly narrow; a word of capitals only ("FOLD")
// is no name at all. The O's shape is that of its own piece of ink where it
// has one, for its box may take in a neighbour ("JOvega").
void zeroForNarrowO(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size())
        || std::none_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isLower() || c.isDigit(); }))
        return;
    std::optional<std::vector<cv::Rect>> letters;
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        if (word.text[i] != u'O' || word.text[i - 1] == u'_')
            continue;
        if (!letters) {
            letters = letterPieces(word, image);
            if (letters->empty())
                letters = ownPieces(word, image);
        }
        const cv::Rect &own = (*letters)[std::size_t(i)];
        const cv::Rect ink = own.empty() ? inkBox(image, word.glyphs[std::size_t(i)]) : own;
        const double narrow = word.text[i - 1].isLower() ? 0.7 : 0.8;
        // A name's number goes on to its end: an O after a digit that ends
        // the word or stands before another is one of its digits ("Panda70").
        const bool inNumber = word.text[i - 1].isDigit() && (i + 1 == word.text.size() || word.text[i + 1].isDigit());
        if (inNumber || (!ink.empty() && ink.width < narrow * ink.height)) {
            word.text[i] = u'0';
            continue;
        }
        if (zeroBesideRoundLetters(word, *letters, i))
            word.text[i] = u'0';
    }
}

// The leftmost and rightmost ink columns of rows [from, to) of an image,
// ink being darker than `level`; (-1, -1) when the rows hold none.
std::pair<int, int> inkSpan(const cv::Mat &image, const cv::Rect &columns, int from, int to, int level = 128)
{
    int left = -1, right = -1;
    for (int y = from; y < to; ++y) {
        const uchar *row = image.ptr<uchar>(y);
        for (int x = columns.x; x < columns.x + columns.width; ++x) {
            if (row[x] < level) {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// No number begins with a zero followed by a letter: a word or a part of a
// name that does begins with an O drawn narrow ("0z_gold" is "Oz_gold").
void capitalOForLeadingZero(Word &word)
{
    for (qsizetype i = 0; i + 1 < word.text.size(); ++i) {
        if (word.text[i] == u'0' && word.text[i + 1].isLetter() && (i == 0 || word.text[i - 1] == u'_'))
            word.text[i] = u'O';
    }
}

// Whether a piece of ink has its middle column in a glyph's box: as many
// pieces as letters may still not be the letters, where a capital in two
// pieces makes up for an i's dot left out ("RosaMike1870", the M's right
// half counted as the i).
bool middleInBox(const cv::Rect &piece, const cv::Rect &box)
{
    const int middle = piece.x + piece.width / 2;
    return middle >= box.x && middle < box.br().x;
}

// The recogniser's boxes of narrow letters side by side are rough (the box
// of the l in "Oz1life" lying over the 1, the 1's over the "z"). Where each
// letter of a word is a piece of ink of its own, the pieces from the left are
// its letters' glyphs; empty where they are not (letters that touch, a
// letter in two pieces).
std::vector<cv::Rect> letterPieces(const Word &word, const cv::Mat &image)
{
    std::vector<int> heights;
    for (const cv::Rect &glyph : word.glyphs)
        heights.push_back(glyph.height);
    if (heights.empty())
        return {};
    const int height = upperMedian(heights);
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> pieces = ConnectedComponents::label(image < 128, labels, 8);
    std::vector<cv::Rect> letters;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const cv::Rect &box = pieces[p].box;
        const int middle = box.x + box.width / 2;
        // A dot over an i or a j is no letter of its own.
        if (middle >= word.left && middle <= word.right && 2 * box.height >= height)
            letters.push_back(box);
    }
    if (letters.size() != std::size_t(word.text.size()))
        return {};
    std::sort(letters.begin(), letters.end(), [](const cv::Rect &a, const cv::Rect &b) { return a.x < b.x; });
    return letters;
}

// A zero between letters ("el0bluff", "J0tilt") may read as a small o. A
// zero stands as tall as a capital, clearly taller than the word's small
// letters, where an o is no taller than they. The recogniser's boxes are too
// rough for that (an o's box lying over the l beside it): each letter is
// measured on its own piece of ink, where each is one.
void zeroForTallO(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || word.text.size() < 3
        || !word.text.mid(1).contains(u'o'))
        return;
    const std::vector<cv::Rect> letters = letterPieces(word, image);
    if (letters.empty())
        return;
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        const cv::Rect &ink = letters[std::size_t(i)];
        if (word.text[i] != u'o' || !word.text[i - 1].isLetterOrNumber())
            continue;
        std::vector<int> heights, widths, bottoms;
        for (qsizetype j = 0; j < word.text.size(); ++j) {
            const cv::Rect &letter = letters[std::size_t(j)];
            // An i's stem, its dot a piece apart, stands as high as the
            // small letters too ("J0tilt" has no other).
            if (j == i || !(standsAtSmallHeight(word.text[j]) || word.text[j] == u'i'))
                continue;
            heights.push_back(letter.height);
            bottoms.push_back(letter.br().y);
            if (word.text[j] != u'm' && word.text[j] != u'w' && word.text[j] != u'i')
                widths.push_back(letter.width);
        }
        if (heights.empty())
            continue;
        // Without a round small letter to compare with, a zero is an oval
        // narrower than it is tall.
        const int height = upperMedian(heights), baseline = upperMedian(bottoms);
        const int width = widths.empty() ? ink.height * 3 / 5 : upperMedian(widths);
        // Two letters grown into one piece are wider, a stem narrower, and
        // a capital reaching below the line no zero.
        // The pieces told apart must be the letters read: the o's piece
        // lies mostly within the o's box.
        const cv::Rect &box = word.glyphs[std::size_t(i)];
        const int across = std::min(box.br().x, ink.br().x) - std::max(box.x, ink.x);
        if (ink.height >= 1.2 * height && ink.width >= 0.6 * width && ink.width <= 1.3 * width
            && ink.br().y <= baseline + 0.1 * height && 2 * across >= ink.width)
            word.text[i] = u'0';
    }
}

// A 1 between letters whose flag or foot no other test makes out ("mr1vega"
// in a face whose 1 has its foot off centre) reads as an i. An i has its dot
// apart above its stem, and the stem stands no higher than the small
// letters; a stem without a dot that stands clearly higher is no i.
void oneForUndottedI(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || word.text.size() < 3 || !word.text.contains(u'i'))
        return;
    const std::vector<cv::Rect> letters = letterPieces(word, image);
    if (letters.empty())
        return;
    std::vector<int> heights;
    for (qsizetype j = 0; j < word.text.size(); ++j) {
        if (standsAtSmallHeight(word.text[j]) && middleInBox(letters[std::size_t(j)], word.glyphs[std::size_t(j)]))
            heights.push_back(letters[std::size_t(j)].height);
    }
    if (heights.empty())
        return;
    const int height = upperMedian(heights);
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        const cv::Rect &stem = letters[std::size_t(i)];
        if (word.text[i] != u'i' || !word.text[i - 1].isLetterOrNumber() || stem.height < 1.2 * height
            || !middleInBox(stem, word.glyphs[std::size_t(i)]))
            continue;
        // An i's dot grown into its stem is no flag: a 1's top reaches
        // further to the left of its stem than to the right.
        std::vector<int> lefts, rights;
        for (int y = stem.y + stem.height / 2; y < stem.y + stem.height * 4 / 5; ++y) {
            const auto [left, right] = inkSpan(image, stem, y, y + 1);
            lefts.push_back(left);
            rights.push_back(right);
        }
        if (lefts.empty())
            continue;
        const auto [topLeft, topRight] = inkSpan(image, stem, stem.y, stem.y + std::max(stem.height * 3 / 10, 1));
        const int flagLeft = upperMedian(lefts) - topLeft, flagRight = topRight - upperMedian(rights);
        bool parted = false;
        if (glyphInkTop(image, stem, parted) >= 0 && !parted && flagLeft >= 1 && flagLeft > flagRight)
            word.text[i] = u'1';
    }
}

// A zero drawn with a dot or a bar inside (most monospaced faces) reads as
// an "@", a ring with a mark in it, where no O or o has one. No text holds an
// "@" before a separator and a digit ("@.13/0.25", often where a blinds text
// begins), and no name holds one at all: clients keep it out of screen
// names, which would pass for mail addresses ("el@panda", "Lucky4@6"). In a
// number such a zero reads as a ring or a "Q" anywhere: a word of amount
// characters, with a separator, where "@", "Q" or (a slashed zero) "®" stands
// for a digit ("10.@@", "25/5@", "Q.05/0.10", "®,12"). (A lone "@5" is a
// chip's reading, no amount.)
void zeroForRing(Word &word)
{
    const bool lettered = std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isLetter(); });
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        const bool beforeSeparator = i + 2 < word.text.size()
            && (word.text[i + 1] == u'.' || word.text[i + 1] == u',') && word.text[i + 2].isDigit();
        if (word.text[i] == u'@' && (lettered || beforeSeparator))
            word.text[i] = u'0';
    }
    auto ring = [](QChar c) { return c == u'@' || c == u'Q' || c == u'\u00AE'; };
    const bool number = std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isDigit(); })
        && std::any_of(word.text.begin(), word.text.end(), [](QChar c) { return c == u'.' || c == u',' || c == u'/'; })
        && std::all_of(word.text.begin(), word.text.end(),
                       [&](QChar c) { return isAmountCharacter(c) || c == u'/' || ring(c); });
    if (number)
        std::replace_if(word.text.begin(), word.text.end(), ring, u'0');
}

// Whether a glyph's own ink closes round ground on every row from a quarter
// of its height to three quarters, as widely at its middle as there: the one
// tall hole of a zero (a dot inside lies in it), or the two halves a zero's
// slash parts it into, side by side. An 8's two holes stand one over the
// other, parted by its waist (or, where the waist is left open, pinched
// there), as do a 6's bowl and the pocket its hook may close, and a 9's.
// The recogniser's box may cut the glyph (a 6's bowl alone is a ring): its
// own piece of ink is taken whole from around the box. A thin stroke scaled
// up is grey at its edges, so the ink is taken down to a light grey, which
// closes a faint ring.
bool hollowTopToFoot(const cv::Mat &image, const cv::Rect &glyph)
{
    const cv::Rect bounds(0, 0, image.cols, image.rows);
    const cv::Rect around = (glyph + cv::Size(glyph.width, glyph.height) - cv::Point(glyph.width / 2, glyph.height / 2)) & bounds;
    const cv::Rect inside = (glyph & bounds) - around.tl();
    if (inside.width < 4 || inside.height < 6)
        return false;
    const cv::Mat ink = image(around) < 192;
    cv::Mat labels;
    const std::vector<ConnectedComponents::Component> pieces = ConnectedComponents::label(ink, labels, 8);
    std::vector<int> share(pieces.size(), 0);
    for (int y = inside.y; y < inside.br().y; ++y) {
        for (int x = inside.x; x < inside.br().x; ++x)
            ++share[std::size_t(labels.at<int>(y, x))];
    }
    std::size_t own = 0;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        if (!own || share[p] > share[own])
            own = p;
    }
    if (!own)
        return false;
    const cv::Rect &outer = pieces[own].box;
    // A piece that runs out of the search or is wider than tall is more than
    // one glyph (touching neighbours, a chip's ring).
    if (outer.x == 0 || outer.y == 0 || outer.br().x == around.width || outer.br().y == around.height
        || outer.width >= 0.9 * outer.height)
        return false;
    const cv::Rect box = outer + cv::Size(2, 2) - cv::Point(1, 1);
    cv::Mat groundLabels;
    const std::vector<ConnectedComponents::Component> grounds =
        ConnectedComponents::label(labels(box) != int(own), groundLabels, 4);
    cv::Mat hollow = cv::Mat::zeros(box.size(), CV_8U);
    for (std::size_t g = 1; g < grounds.size(); ++g) {
        const cv::Rect &hole = grounds[g].box;
        if (hole.x > 0 && hole.y > 0 && hole.br().x < box.width && hole.br().y < box.height)
            hollow.setTo(255, groundLabels == int(g));
    }
    for (int y = 1 + int(0.25 * outer.height); y <= 1 + int(0.75 * outer.height); ++y) {
        if (cv::countNonZero(hollow.row(y)) == 0)
            return false;
    }
    const auto across = [&](double at) { return cv::countNonZero(hollow.row(1 + int(at * outer.height))); };
    return across(0.5) >= 0.8 * std::min(across(0.25), across(0.75));
}

// A zero marked with a slash or a dot (most monospaced faces) reads as a 6,
// an 8 or a 9 in an amount ("0.50" read "8.50", "17.000" read "17.606"),
// for the mark inside looks like their strokes. No 6, 8 or 9 is hollow from
// its top to its foot.
void zeroForHollowDigit(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size())
        || !std::all_of(word.text.begin(), word.text.end() - (endsShortened(word.text) ? 1 : 0),
                        [](QChar c) { return isAmountCharacter(c) || c == u'/'; }))
        return;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (QStringView(u"689").contains(word.text[i]) && hollowTopToFoot(image, word.glyphs[std::size_t(i)]))
            word.text[i] = u'0';
    }
}

// The level down to which a thin stroke is ink where a fixed level loses it:
// scaled down, or left grey by a shadow's edge.
constexpr int kGreyInk = 200;

// A 1 whose flag falls far to the left from its top ("21.21" in a
// typewriter face) reads as a 4, the flag taken for the 4's slant. Yet a 4
// has its bar across: some row below the slant's middle spans most of its
// ink's width, where a 1 below its flag is its stem alone down to its foot.
// Measured on the glyph's own piece of ink, and only where that fills its
// box from top to foot: a box may take in a chip's edge below, and a faint
// glyph's piece may be part of it. A shadow may leave a 4's thin bar and
// slant grey, its piece the stem alone: the bar's grey still reaches past
// the piece, where a 1's grey edges stay within its flag and foot. Only a 4
// in a number is asked: among letters the recogniser's boxes may drift onto
// a neighbour ("mr4tilt", the 4's box over the r).
void oneForBarlessFour(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || !word.text.contains(u'4'))
        return;
    const auto ofNumber = [&](qsizetype j) {
        return j >= 0 && j < word.text.size()
            && (word.text[j].isDigit() || word.text[j] == u'.' || word.text[j] == u','
                || word.text[j].category() == QChar::Symbol_Currency);
    };
    const std::vector<cv::Rect> pieces = ownPieces(word, image);
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        const cv::Rect &ink = pieces[std::size_t(i)];
        const cv::Rect &glyph = word.glyphs[std::size_t(i)];
        if (word.text[i] != u'4' || !(ofNumber(i - 1) || ofNumber(i + 1)) || ink.height < 8
            || 5 * ink.height < 4 * glyph.height)
            continue;
        const cv::Rect columns = (glyph | ink) & cv::Rect(0, 0, image.cols, image.rows);
        int widest = 0, widestGrey = 0;
        for (int y = ink.y + ink.height * 11 / 20; y < ink.y + ink.height * 17 / 20; ++y) {
            const auto [left, right] = inkSpan(image, ink, y, y + 1);
            widest = std::max(widest, right - left + 1);
            const auto [greyLeft, greyRight] = inkSpan(image, columns, y, y + 1, kGreyInk);
            widestGrey = std::max(widestGrey, greyRight - greyLeft + 1);
        }
        if (2 * widest <= ink.width && widestGrey < ink.width)
            word.text[i] = u'1';
    }
}

// A euro sign whose bars are drawn long reads as a pound sign ("€43.2K"
// read "£43.2K"). A pound sign stands on a flat foot as wide as itself; a
// euro sign's foot is the round end of its bowl, a good deal narrower. A
// thin foot scaled down is grey ("£782"), and is looked for down to grey.
void euroForFootlessPound(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (word.text[i] != u'\u00a3')
            continue;
        const cv::Rect ink = inkBox(image, word.glyphs[std::size_t(i)]);
        if (ink.height < 8 || ink.width < 5)
            continue;
        const auto [left, right] =
            inkSpan(image, ink, ink.br().y - std::max(2, ink.height / 8), std::min(ink.br().y + 1, image.rows), kGreyInk);
        if (4 * (right - left + 1) < 3 * ink.width)
            word.text[i] = QChar(0x20ac);
    }
}

// Whether two glyphs are drawn alike: their ink of one size, pixel for
// pixel but for a few edge pixels.
bool drawnAlike(const cv::Mat &image, const cv::Rect &a, const cv::Rect &b)
{
    const cv::Rect first = inkBox(image, a), second = inkBox(image, b);
    if (first.empty() || second.empty() || std::abs(first.width - second.width) > 1
        || std::abs(first.height - second.height) > 1)
        return false;
    const cv::Size size(std::min(first.width, second.width), std::min(first.height, second.height));
    cv::Mat differ;
    cv::bitwise_xor(image(cv::Rect(first.tl(), size)) < 128, image(cv::Rect(second.tl(), size)) < 128, differ);
    return cv::countNonZero(differ) <= 0.1 * size.area();
}

// The ink of a stem-like glyph with the half of its height above it, for
// the dot its box may leave out; measured on its own piece of ink where the
// word's letters are pieces of their own.
cv::Rect stemInk(const Word &word, const std::vector<cv::Rect> &letters, qsizetype i, const cv::Mat &image)
{
    cv::Rect box = word.glyphs[std::size_t(i)];
    if (!letters.empty()) {
        const cv::Rect &piece = letters[std::size_t(i)];
        box = cv::Rect(piece.x, std::min(piece.y, box.y), piece.width,
                       std::max(piece.br().y, box.br().y) - std::min(piece.y, box.y));
    }
    box.y -= box.height / 2;
    box.height += box.height / 2;
    return inkBox(image, box);
}

// Whether a stem's ink holds a mark apart above it in its upper half: an
// i's or a j's dot. A bold or tightly set dot may touch its stem; it still
// stands on a neck clearly narrower than the dot and the stem's top below.
bool dotApart(const cv::Mat &image, const cv::Rect &ink)
{
    int widest = 0, neck = -1;
    for (int y = ink.y; y < ink.y + ink.height / 2; ++y) {
        const auto [left, right] = inkSpan(image, ink, y, y + 1);
        const int width = left < 0 ? 0 : right - left + 1;
        if (widest > 0 && (width == 0 || (neck >= 0 && width >= neck + 2)))
            return true;
        if (widest > 0 && 4 * width <= 3 * widest && (neck < 0 || width < neck))
            neck = width;
        widest = std::max(widest, width);
    }
    return false;
}

// A monospaced or serif i, its serifs like a 1's flag and foot, reads as a
// "1" between letters ("n1t_kat", "M1ke"). A 1 has no dot apart above it.
void dottedOneAsI(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    std::optional<std::vector<cv::Rect>> letters;
    for (qsizetype i = 1; i + 1 < word.text.size(); ++i) {
        if (word.text[i] != u'1' || !word.text[i - 1].isLetter() || !word.text[i + 1].isLetter())
            continue;
        if (!letters)
            letters = letterPieces(word, image);
        const cv::Rect ink = stemInk(word, *letters, i, image);
        if (ink.height >= 6 && dotApart(image, ink))
            word.text[i] = u'i';
    }
}

// Whether another glyph of the word, read as an l, is drawn like glyph i:
// glyphs drawn alike are one character.
bool twinOfAnL(const Word &word, const cv::Mat &image, qsizetype i)
{
    for (qsizetype j = 0; j < word.text.size(); ++j) {
        if (j != i && word.text[j] == u'l'
            && drawnAlike(image, word.glyphs[std::size_t(i)], word.glyphs[std::size_t(j)]))
            return true;
    }
    return false;
}

// A monospaced l after its twin reads as a 1 ("Rol1_1831"): the twin read
// as an l tells which character both are.
void letterLForTwinOne(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        if (word.text[i] == u'1' && word.text[i - 1].isLetter() && twinOfAnL(word, image, i))
            word.text[i] = u'l';
    }
}

// A 1 stands as high as its face's digits and capitals, an l as high as its
// ascenders, which in most faces reach a little higher ("el1oracle", the 1
// two pixels under the l), and an i or a t lower. The top of the word's
// letters that `picks` takes, but letter i, each on its own piece of ink;
// none where no such letter has one.
template <typename Pick>
std::optional<int> topOfLetters(const Word &word, const std::vector<cv::Rect> &pieces, qsizetype i, Pick picks)
{
    std::vector<int> tops;
    for (qsizetype j = 0; j < word.text.size(); ++j) {
        if (j != i && picks(word.text[j]) && !pieces[std::size_t(j)].empty())
            tops.push_back(pieces[std::size_t(j)].y);
    }
    return tops.empty() ? std::nullopt : std::optional(upperMedian(tops));
}

bool standsAtDigitHeight(QChar c) { return c.isDigit() || (c.isUpper() && c != u'J' && c != u'Q'); }

// The rows two tops must lie apart to differ, for a stem this tall: more than
// a rough edge.
double topsApart(int height) { return std::max(2.0, 0.06 * height); }

// Each letter's own piece of ink, where the word's letters are pieces of
// their own or, failing that, where a letter has one. A piece is taken for
// its letter only where its middle lies in the letter's box: a word whose
// underscore is no piece of its own may count its pieces to the wrong letters.
std::vector<cv::Rect> piecesOrOwn(const Word &word, const cv::Mat &image)
{
    std::vector<cv::Rect> pieces = letterPieces(word, image);
    if (pieces.empty())
        return ownPieces(word, image);
    for (std::size_t j = 0; j < pieces.size(); ++j) {
        if (!middleInBox(pieces[j], word.glyphs[j]))
            pieces[j] = cv::Rect();
    }
    return pieces;
}

// Whether the word shows its digits' and capitals' height and stem i stands
// clearly higher or lower: then it is no 1.
bool offDigitHeight(const Word &word, const std::vector<cv::Rect> &pieces, qsizetype i)
{
    const cv::Rect &stem = pieces[std::size_t(i)];
    const std::optional<int> digits = topOfLetters(word, pieces, i, standsAtDigitHeight);
    return !stem.empty() && digits && std::abs(stem.y - *digits) >= topsApart(stem.height);
}

// A serif or monospaced 1 between letters reads as an l ("AA1oracle") where
// no flag or foot tells it from the face's l. Clearly lower than the word's
// ascenders, and as high as its digits and capitals where it has some, it is
// a 1.
void oneForShortL(Word &word, const cv::Mat &image)
{
    auto ascender = [](QChar c) { return QStringView(u"bdhkl").contains(c); };
    if (word.glyphs.size() != std::size_t(word.text.size()) || word.text.size() < 3 || !word.text.contains(u'l')
        || std::count_if(word.text.begin(), word.text.end(), ascender) < 2)
        return;
    std::optional<std::vector<cv::Rect>> pieces;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (word.text[i] != u'l')
            continue;
        if (!pieces)
            pieces = piecesOrOwn(word, image);
        const cv::Rect &stem = (*pieces)[std::size_t(i)];
        const std::optional<int> ascenders = topOfLetters(word, *pieces, i, ascender);
        if (stem.empty() || !ascenders || stem.y < *ascenders + topsApart(stem.height)
            || offDigitHeight(word, *pieces, i))
            continue;
        // The recogniser's box of an l may lie over the letter beside it
        // ("Roll", "el_Bluff"), whose piece is then taken for the l's: the
        // piece of a stem is no wider than a stroke in its middle rows.
        const auto [left, right] = inkSpan(image, stem, stem.y + stem.height * 6 / 10, stem.y + stem.height * 7 / 10);
        if (right - left + 1 > 0.3 * stem.height)
            continue;
        word.text[i] = u'1';
    }
}

// A "1" between letters ("el1kaiser", "AA1vega") reads as an "i", a "t" or
// an "l". A 1 is a stem with a flag bent to its left at the top, no dot over
// it and a foot as wide on either side (or none); an i has its dot, a t its
// bar across both sides, an l mostly a foot or a tail to its right.
void oneForFlaggedStem(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    std::optional<std::vector<cv::Rect>> letters, pieces;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        const bool beforeDigit = i + 1 < word.text.size() && word.text[i + 1].isDigit();
        if (word.text[i] != u'i' && word.text[i] != u't' && word.text[i] != u'l')
            continue;
        if (!letters)
            letters = letterPieces(word, image);
        const cv::Rect ink = stemInk(word, *letters, i, image);
        if (ink.height < 6)
            continue;
        // An i read as such has its dot in or over its own box, where the
        // piece taken for it may be a neighbour's ("RosaMike1870").
        const bool strayPiece =
            !letters->empty() && !middleInBox((*letters)[std::size_t(i)], word.glyphs[std::size_t(i)]);
        const bool dotted = dotApart(image, ink)
            || (word.text[i] == u'i' && strayPiece && dotApart(image, stemInk(word, {}, i, image)));
        // The stem: the median row's ink in the lower half.
        std::vector<int> lefts, rights;
        for (int y = ink.y + ink.height / 2; y < ink.y + ink.height * 4 / 5; ++y) {
            const auto [left, right] = inkSpan(image, ink, y, y + 1);
            if (left >= 0) {
                lefts.push_back(left);
                rights.push_back(right);
            }
        }
        if (dotted || lefts.empty())
            continue;
        const int stemLeft = upperMedian(lefts), stemRight = upperMedian(rights);
        const int stem = stemRight - stemLeft + 1;
        const auto [topLeft, topRight] = inkSpan(image, ink, ink.y, ink.y + std::max(ink.height * 3 / 10, 1));
        const auto [footLeft, footRight] = inkSpan(image, ink, ink.y + ink.height - 1, ink.y + ink.height);
        const int flagLeft = stemLeft - std::min(topLeft, stemLeft), flagRight = std::max(topRight, stemRight) - stemRight;
        const int evenFoot = (stemLeft - std::min(footLeft, stemLeft)) - (std::max(footRight, stemRight) - stemRight);
        // The flag row by row down the upper half: how deep it reaches left
        // of the stem, the row where it reaches furthest, where the glyph's
        // top row begins, and any ink right of the stem.
        int flagDepth = 0, farthest = stemLeft, farthestRow = 0, firstLeft = -1, rightmost = stemRight;
        for (int y = ink.y; y < ink.y + ink.height / 2; ++y) {
            const auto [left, right] = inkSpan(image, ink, y, y + 1);
            if (left < 0)
                continue;
            if (firstLeft < 0)
                firstLeft = left;
            if (left < stemLeft - 1)
                flagDepth = y - ink.y + 1;
            if (left < farthest) {
                farthest = left;
                farthestRow = y - ink.y;
            }
            rightmost = std::max(rightmost, right);
        }
        // A 1's flag is a stroke falling to the left from the stem's top: the
        // top row begins clearly right of where the flag reaches furthest. In
        // many sans faces it reaches out less far than the stem is wide
        // ("x1kaiser", "J1hunter"); falling away, a fifth of the glyph deep,
        // with nothing right of the stem (a t's bar), it still is a 1's.
        const bool fallsAway = firstLeft - farthest >= 2;
        const bool shortFlag = fallsAway && flagLeft >= 2 && flagDepth >= 0.2 * ink.height && rightmost <= stemRight;
        if (stem > 0.25 * ink.height || (flagLeft < stem && !shortFlag) || 2 * flagRight > stem)
            continue;
        // A serif face's l (and i) has a flag-like serif and an even foot too,
        // but its serif is a wedge at the top, where a 1's flag is a stroke
        // that reaches down its stem: an l is taken for a 1 only with such a
        // flag, or before a digit ("winl6"). A foot a little off centre is
        // even enough then, unless it leans right as an l's tail does.
        // A typewriter face's l has a slab at the top left instead ("Dealer"),
        // as deep as a short flag: the slab reaches furthest left on the
        // glyph's top row, where a 1's flag falls away from the stem's top.
        // A slab keeps an l an l before a digit too ("el2vega").
        const bool slab = word.text[i] == u'l' && farthestRow < 0.05 * ink.height;
        // A flag that falls away goes with a foot off centre by up to a
        // stem's width (a small monospaced 1, "Vega183").
        const int footSlack = fallsAway ? stem : std::max(1, stem / 2);
        const bool longFlag = flagDepth >= 0.15 * ink.height && evenFoot >= -1 && evenFoot <= footSlack && !slab;
        const bool evenFooted =
            flagLeft >= stem && 4 * std::abs(evenFoot) <= stem && (word.text[i] != u'l' || (beforeDigit && !slab));
        // An l with its twin read as an l beside it ("Roll964") stays one.
        const bool twin = word.text[i] == u'l' && twinOfAnL(word, image, i);
        if ((longFlag || evenFooted) && !twin) {
            // A flagged l or a serif t ("Hun1er29") reaches higher or lower
            // than the word's digits and capitals; a 1 stands as high.
            if (!pieces)
                pieces = piecesOrOwn(word, image);
            if (!offDigitHeight(word, *pieces, i))
                word.text[i] = u'1';
        }
    }
}

// A stem's first and last columns: the middle of the leftmost and rightmost
// ink that `span` finds on rows [from, to); none without a row of ink.
template <typename Span>
std::optional<std::pair<int, int>> stemColumns(int from, int to, Span span)
{
    std::vector<int> lefts, rights;
    for (int y = from; y < to; ++y) {
        const auto [left, right] = span(y);
        if (left <= right) {
            lefts.push_back(left);
            rights.push_back(right);
        }
    }
    if (lefts.empty())
        return std::nullopt;
    return std::make_pair(upperMedian(lefts), upperMedian(rights));
}

// An f set tight after another f (the two often drawn as one joined shape,
// "bluff") reads as a t. Above the height of the small letters a t is a bare
// stem, where an f's top bends over to the right of its stem: ink running on
// from the stem's right edge there, unbroken, is an f's hook (a neighbour's
// stem beside it stands apart).
void letterFForHookedT(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()) || !word.text.contains(u"ft"))
        return;
    std::vector<int> smallTops = letterTops(word, image, 0, standsAtSmallHeight);
    if (smallTops.empty())
        return;
    const int smallTop = upperMedian(smallTops);
    for (qsizetype i = 1; i < word.text.size(); ++i) {
        if (word.text[i] != u't' || word.text[i - 1] != u'f')
            continue;
        const cv::Rect box = word.glyphs[std::size_t(i)] & cv::Rect(0, 0, image.cols, image.rows);
        const int bottom = box.br().y;
        if (box.empty() || bottom - smallTop < 6 || box.y >= smallTop)
            continue;
        // The stem: the rightmost run of ink in the rows under the small
        // letters' top (the box may take in the f before it).
        auto rightmostRun = [&](int y) {
            const uchar *row = image.ptr<uchar>(y);
            int right = box.br().x - 1;
            while (right >= box.x && row[right] >= 128)
                --right;
            int left = right;
            while (left > box.x && row[left - 1] < 128)
                --left;
            return right < box.x ? std::make_pair(0, -1) : std::make_pair(left, right);
        };
        const std::optional<std::pair<int, int>> columns =
            stemColumns(smallTop + (bottom - smallTop) / 3, smallTop + (bottom - smallTop) * 2 / 3, rightmostRun);
        if (!columns)
            continue;
        const auto [stemLeft, stemRight] = *columns;
        const int stem = stemRight - stemLeft + 1;
        // The glyph's top over its stem, and the upper half of what rises
        // above the small letters: a t's bar lies lower.
        int top = box.y;
        while (top < smallTop && inkSpan(image, cv::Rect(stemLeft, top, stem, 1), top, top + 1).first < 0)
            ++top;
        int hook = 0;
        for (int y = top; y < top + (smallTop - top) / 2; ++y) {
            const uchar *row = image.ptr<uchar>(y);
            if (row[stemRight] >= 128)
                continue;
            int x = stemRight;
            while (x + 1 < image.cols && row[x + 1] < 128)
                ++x;
            hook = std::max(hook, x - stemRight);
        }
        if (stem <= 0.3 * (bottom - box.y) && hook >= std::max(2, stem))
            word.text[i] = u'f';
    }
}

// Whether a character next to character i of a word is one that `picks` takes.
template <typename Pick>
bool besideOne(const Word &word, qsizetype i, Pick picks)
{
    return (i > 0 && picks(word.text[i - 1])) || (i + 1 < word.text.size() && picks(word.text[i + 1]));
}

// A 5 beside a name's digits may read as an S ("Dealer_RatS0"). A 5 has a
// square corner at its top left, where its stem meets its bar; an S is
// round there.
void fiveForCorneredS(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        if (word.text[i] != u'S' || !besideOne(word, i, [](QChar c) { return c.isDigit(); }))
            continue;
        const cv::Rect ink = inkBox(image, word.glyphs[std::size_t(i)]);
        if (ink.height < 8 || ink.width < 4)
            continue;
        const cv::Rect corner(ink.x, ink.y, std::max(ink.width / 5, 1), std::max(ink.height / 8, 1));
        if (cv::countNonZero(image(corner) < 128) > 0)
            word.text[i] = u'5';
    }
}

// A capital J whose hook is short reads as an I ("JI8tilt", "DIBluff"), or
// as a stroke no name holds beside its letters ("D)_life", "||_life"). A
// J's stroke bends at its foot to the left and only there; an I stands
// straight, or has its serifs on both sides. The glyph is measured on its
// own piece of ink, for a box may take in a neighbour's foot.
void capitalJForHookedI(Word &word, const cv::Mat &image)
{
    if (word.glyphs.size() != std::size_t(word.text.size()))
        return;
    for (qsizetype i = 0; i < word.text.size(); ++i) {
        const bool besideLetter = besideOne(word, i, [](QChar c) { return c.isLetter(); });
        if (word.text[i] != u'I' && !(besideLetter && QStringView(u"|)\\").contains(word.text[i])))
            continue;
        const cv::Rect box = (word.glyphs[std::size_t(i)] + cv::Size(4, 4) - cv::Point(2, 2))
            & cv::Rect(0, 0, image.cols, image.rows);
        cv::Mat labels;
        const std::vector<ConnectedComponents::Component> pieces =
            ConnectedComponents::label(image(box) < 128, labels, 8);
        std::size_t own = 0;
        for (std::size_t p = 1; p < pieces.size(); ++p) {
            if (!own || pieces[p].area > pieces[own].area)
                own = p;
        }
        if (!own || pieces[own].box.height < 8)
            continue;
        const cv::Rect ink = pieces[own].box;
        // The piece's leftmost and rightmost columns in rows [from, to) of its box.
        auto span = [&](int from, int to) {
            int left = ink.x + ink.width, right = -1;
            for (int y = ink.y + from; y < ink.y + to; ++y) {
                const int *row = labels.ptr<int>(y);
                for (int x = ink.x; x < ink.x + ink.width; ++x) {
                    if (row[x] == int(own)) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            return std::make_pair(left, right);
        };
        const std::optional<std::pair<int, int>> columns =
            stemColumns(ink.height * 3 / 10, ink.height * 7 / 10, [&](int y) { return span(y, y + 1); });
        if (!columns)
            continue;
        const auto [stemLeft, stemRight] = *columns;
        const int stem = stemRight - stemLeft + 1;
        const auto [footLeft, footRight] = span(ink.height * 85 / 100, ink.height);
        if (stem <= 0.3 * ink.height && stemLeft - footLeft >= stem && 3 * (footRight - stemRight) <= stem)
            word.text[i] = u'J';
    }
}

// Letters drawn with an outline or over a shadow are found twice, as the
// letters and as their edge, which has the other polarity: two lines that
// cover much the same place are one text. The surer reading stays (the
// edge's reads as other letters, "Seng" for "Sitting Out").
void dropSecondReadings(std::vector<TextObservation> &observations, const std::vector<std::size_t> &lineOf)
{
    std::vector<char> dropped(observations.size(), 0);
    for (std::size_t a = 0; a < observations.size(); ++a) {
        for (std::size_t b = a + 1; b < observations.size(); ++b) {
            if (dropped[a] || dropped[b] || lineOf[a] == lineOf[b])
                continue;
            const QRectF first = observations[a].box.toQRectF(), second = observations[b].box.toQRectF();
            const QRectF both = first.intersected(second);
            const double smaller = std::min(first.width() * first.height(), second.width() * second.height());
            if (both.isEmpty() || smaller <= 0 || both.width() * both.height() < 0.5 * smaller)
                continue;
            // An edge found along part of a text only (the shadow of its
            // last letters) is no rival to the whole text, however sure.
            const double larger = std::max(first.width() * first.height(), second.width() * second.height());
            if (larger >= 2 * smaller)
                dropped[first.width() * first.height() >= larger ? b : a] = 1;
            else
                dropped[observations[a].confidence >= observations[b].confidence ? b : a] = 1;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < observations.size(); ++i) {
        if (!dropped[i])
            observations[kept++] = std::move(observations[i]);
    }
    observations.resize(kept);
}
// A number whose separator stands apart from the digits after it (a wide
// comma in a serif or monospaced face) may come as two lines side by side
// ("£336," and "227"): read alone, each is a text of its own, yet no amount
// ends in a separator. Two such neighbours on one row, less than a line
// height apart, are one text again.
void joinPartedNumbers(std::vector<TextObservation> &observations, const QSize &size)
{
    for (std::size_t i = 0; i + 1 < observations.size();) {
        TextObservation &first = observations[i];
        const TextObservation &second = observations[i + 1];
        const double height = std::min(first.box.height, second.box.height) * size.height();
        const double overlap = (std::min(first.box.maxY(), second.box.maxY())
                                - std::max(first.box.minY(), second.box.minY())) * size.height();
        const double gap = (second.box.minX() - first.box.maxX()) * size.width();
        if (!splitsNumber(first.text, second.text) || overlap < 0.5 * height || gap < -0.2 * height
            || gap > height) {
            ++i;
            continue;
        }
        join(first, second);
        observations.erase(observations.begin() + std::ptrdiff_t(i) + 1);
    }
}

// No amount ends in a separator: a number that still does once the parted
// ones are joined took in a mark beside it, most often the corner or the
// side of the box it fits in read as a comma ("1.993,").
void dropEndingSeparators(std::vector<TextObservation> &observations)
{
    for (TextObservation &observation : observations) {
        QString &text = observation.text;
        if (text.size() >= 2 && (text.back() == u',' || text.back() == u'.') && text[text.size() - 2].isDigit()
            && isAmountWord(text))
            text.chop(1);
    }
}

// Whether a reading is an amount: digits, with separators and a currency
// sign at most.
bool readAsAmount(const TextObservation &observation)
{
    const QString &text = observation.text;
    return isAmountWord(text) && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Whether a reading may be a seat's amount or name: an amount, or a text
// with two letters or more.
bool usable(const TextObservation &observation)
{
    const QString &text = observation.text;
    return readAsAmount(observation) || std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }) >= 2;
}

} // namespace

std::vector<TextObservation> TextRecognizer::read(tesseract::TessBaseAPI &api, const QImage &image,
                                                  const Settings &settings, LineReadingCache *lines)
{
    std::vector<TextObservation> observations;
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return observations;
    const TextImagePreprocessor::Prepared prepared = TextImagePreprocessor::prepare(image, settings.preprocessing);
    std::vector<std::size_t> lineOf;
    auto readOnce = [&](const TextImagePreprocessor::TextLine &line) {
        std::optional<std::vector<TextObservation>> read = lines ? lines->find(line, image.size()) : std::nullopt;
        if (!read) {
            read = readLine(api, line, settings, image.size());
            if (lines)
                lines->store(line, image.size(), *read);
        }
        return std::move(*read);
    };
    for (std::size_t l = 0; l < prepared.lines.size(); ++l) {
        const TextImagePreprocessor::TextLine &line = prepared.lines[l];
        std::vector<TextObservation> read = readOnce(line);
        // A line in a close box that reads as nothing usable (the box's sides
        // as brackets, "421)", or its ground painted as ink) may read as an
        // amount against the box's own ground.
        if (line.inBox && !std::any_of(read.begin(), read.end(), usable)) {
            std::vector<TextObservation> again = readOnce(*line.inBox);
            if (!again.empty() && std::all_of(again.begin(), again.end(), readAsAmount))
                read = std::move(again);
        }
        for (TextObservation &observation : read) {
            observations.push_back(std::move(observation));
            lineOf.push_back(l);
        }
    }
    dropSecondReadings(observations, lineOf);
    joinPartedNumbers(observations, image.size());
    dropEndingSeparators(observations);
    joinAcrossUnderscores(observations, image.size());
    return observations;
}

std::vector<TextObservation> TextRecognizer::readLine(tesseract::TessBaseAPI &api,
                                                      const TextImagePreprocessor::TextLine &line,
                                                      const Settings &settings, const QSize &sourceSize)
{
    return readLine(api, line, settings, sourceSize, 2);
}

std::vector<TextObservation> TextRecognizer::readLine(tesseract::TessBaseAPI &api,
                                                      const TextImagePreprocessor::TextLine &line,
                                                      const Settings &settings, const QSize &sourceSize,
                                                      int splitsLeft)
{
    Reading reading = recognise(api, line, settings.pageSegMode);
    Settings inner = settings;
    inner.retryScale = 1;
    // A picture read as characters at the line's end ("2" or "$2" for a stack
    // of chips): the text is read again without it.
    auto cutIntruder = [&](const Reading &read) -> std::optional<std::vector<TextObservation>> {
        if (splitsLeft <= 0)
            return std::nullopt;
        std::optional<int> cut = ringCut(read.words, read.symbols, read.line.squeeze, read.line.image);
        if (!cut)
            cut = misalignedDigitCut(read.words, read.symbols);
        if (!cut)
            cut = intruderCut(read.symbols, read.words);
        if (!cut)
            cut = intruderWordCut(read.line, read.words, read.symbols);
        if (!cut)
            return std::nullopt;
        const int column = std::abs(*cut);
        const TextImagePreprocessor::TextLine rest =
            *cut < 0 ? linePart(read.line, column, read.line.image.cols) : linePart(read.line, 0, column);
        std::vector<TextObservation> kept = readLine(api, rest, settings, sourceSize, splitsLeft - 1);
        if (!kept.empty())
            return kept;
        // The part that stood out was the text, beside a picture of many
        // pieces (a chip read as "WU" before a bet "8").
        const TextImagePreprocessor::TextLine other =
            *cut < 0 ? linePart(read.line, 0, column) : linePart(read.line, column, read.line.image.cols);
        return readLine(api, other, settings, sourceSize, splitsLeft - 1);
    };
    if (auto withoutIntruder = cutIntruder(reading))
        return *withoutIntruder;

    const bool unsure = reading.words.empty() || reading.short_()
        || std::any_of(reading.words.begin(), reading.words.end(), [&](const Word &word) {
               return word.confidence < settings.sureWordConfidence || isDoubtful(word, settings);
           });
    // The recogniser's reading of small text changes with its size; an unsure
    // reading is tried once more larger, and the surer of the two is kept.
    if (unsure && settings.retryScale > 1) {
        const Reading first = reading;
        Reading larger = recognise(api, rescaled(line, settings.retryScale), settings.pageSegMode);
        if (larger.trust() > reading.trust()) {
            if (auto withoutIntruder = cutIntruder(larger))
                return *withoutIntruder;
            reading = larger;
        }
        // A monospaced face sets narrow letters far apart, and the recogniser
        // then reads letters between them ("Turnl12", "grindpro8ss8"): a
        // reading still unsure is tried once more with the line narrowed.
        // A lone character has no spacing to narrow; narrowed, the bits of a
        // picture (a wedge of the table's rail) come to look like a digit.
        if (reading.trust() < settings.sureWordConfidence && reading.symbols.size() >= 2) {
            Reading narrowed = recognise(api, rescaled(line, 1, settings.retrySqueeze), settings.pageSegMode);
            // Two of the three sizes that read the same text outvote the
            // confidences: a letter drawn in two pieces makes a right reading
            // look short of a character, and the odd one out is the size
            // at which the recogniser saw a letter twice ("Masterl1611").
            const Reading *agreed = nullptr;
            if (!narrowed.words.empty() && narrowed.text() == larger.text())
                agreed = narrowed.meanConfidence() >= larger.meanConfidence() ? &narrowed : &larger;
            else if (!narrowed.words.empty() && narrowed.text() == first.text())
                agreed = narrowed.meanConfidence() >= first.meanConfidence() ? &narrowed : &first;
            const Reading *chosen = agreed ? agreed : narrowed.trust() > reading.trust() ? &narrowed : nullptr;
            // The recogniser makes up no underscore: a size that reads one
            // where the others read a gap between two words ("x_Ronin",
            // "x Ronin") saw the bar that they missed.
            if (chosen && underscoresGap(reading, *chosen))
                chosen = nullptr;
            if (chosen) {
                if (auto withoutIntruder = cutIntruder(*chosen))
                    return *withoutIntruder;
                reading = *chosen;
            }
        }
    }

    // A short word tied to its neighbour by an underscore is the first or last
    // word of a name ("J_life", "AA_Panda", "q_Kaiser"), however unsure the
    // recogniser is of it: no picture beside a text is joined to it by one.
    // Nor does a picture touch the text: a word the recogniser parts from its
    // neighbour with next to no blank between them ("J" "Hunter", its
    // underscore counted into a word's box) is the neighbour's own. Boxes that
    // overlap are no such sign: the recogniser read one shape twice.
    auto underscored = [&](std::size_t i) {
        const std::vector<Word> &words = reading.words;
        const int lineHeight = std::max(reading.lineBottom - reading.lineTop, 1);
        auto tied = [&](const Word &before, const Word &after) {
            return before.text.endsWith(u'_') || after.text.startsWith(u'_')
                || (after.left >= before.right && after.left - before.right <= 0.1 * lineHeight)
                || underscoreBetween(reading.line, before.right, after.left)
                || gapUnderlined(reading.line.image, before, after, reading.lineTop, reading.lineBottom);
        };
        return (i > 0 && tied(words[i - 1], words[i])) || (i + 1 < words.size() && tied(words[i], words[i + 1]));
    };

    // A word of a character or two at an end of the line that the recogniser
    // is unsure of, beside words it is sure of, is a picture beside the text
    // (a chip read as "SJ" or "<2" before a bet): texts do not end in a stray
    // unsure letter.
    if (reading.words.size() >= 2) {
        auto stray = [&](std::size_t end) {
            const Word &word = reading.words[end];
            if (word.text.size() > 2 || word.confidence >= settings.sureWordConfidence || underscored(end))
                return false;
            for (std::size_t i = 0; i < reading.words.size(); ++i) {
                if (i != end && reading.words[i].confidence < settings.sureWordConfidence)
                    return false;
            }
            return true;
        };
        if (stray(reading.words.size() - 1))
            reading.words.pop_back();
        else if (stray(0))
            reading.words.erase(reading.words.begin());
    }

    settleDigits(api, reading, settings);
    joinLoneSeparators(reading.words);
    for (Word &word : reading.words) {
        capitaliseUndottedJ(word, reading.line.image);
        lowerCaseForSmallFirstLetter(word, reading.line.image);
        zeroForDottedRing(word, reading.line.image);
        zeroForNarrowO(word, reading.line.image);
        zeroForTallO(word, reading.line.image);
        oneForUndottedI(word, reading.line.image);
        oneForFlaggedStem(word, reading.line.image);
        oneForShortL(word, reading.line.image);
        dottedOneAsI(word, reading.line.image);
        letterLForTwinOne(word, reading.line.image);
        capitalJForHookedI(word, reading.line.image);
        fiveForCorneredS(word, reading.line.image);
        letterFForHookedT(word, reading.line.image);
        zeroForRing(word);
        zeroForHollowDigit(word, reading.line.image);
        oneForBarlessFour(word, reading.line.image);
        euroForFootlessPound(word, reading.line.image);
        capitalOForLeadingZero(word);
        oneAfterCurrencySign(word);
        settleSeparators(word, reading.line.image);
    }

    const std::optional<int> inkBreak = reading.words.size() == 1
            && reading.words.front().confidence < settings.sureWordConfidence
        ? inkBreakColumn(reading.line)
        : std::nullopt;
    std::vector<Piece> pieces;
    int doubtful = 0;
    Piece current;
    std::vector<bool> tied(reading.words.size());
    for (std::size_t i = 0; i < reading.words.size(); ++i)
        tied[i] = reading.words.size() > 1 && isDoubtful(reading.words[i], settings) && underscored(i);
    for (std::size_t i = 0; i < reading.words.size(); ++i) {
        Word &word = reading.words[i];
        if (tied[i]) {
            current.lineTop = reading.lineTop;
            current.lineBottom = reading.lineBottom;
            current.words.push_back(std::move(word));
            continue;
        }
        // A word the recogniser is unsure of beside another may be a picture
        // beside text: a reason to read the line's parts on their own (below),
        // even when its characters look sure enough to keep it. A lone unsure
        // word with sure characters is a clean word the recogniser underrates.
        if (word.confidence < settings.minWordConfidence && reading.words.size() > 1)
            ++doubtful;
        if (isDoubtful(word, settings)) {
            doubtful += word.confidence < settings.minWordConfidence && reading.words.size() > 1 ? 0 : 1;
            continue;
        }
        const int lineHeight = std::max(reading.lineBottom - reading.lineTop, 1);
        // A gap an underscore spans is no gap between two texts ("Poker_21"
        // with the underscore unread).
        if (!current.words.empty() && word.left - current.words.back().right > settings.wideGapLineHeights * lineHeight
            && !splitsNumber(current.words.back().text, word.text)
            && !underscoreBetween(reading.line, current.words.back().right, word.left)) {
            pieces.push_back(std::move(current));
            current = Piece{};
        }
        current.lineTop = reading.lineTop;
        current.lineBottom = reading.lineBottom;
        current.words.push_back(std::move(word));
    }
    if (!current.words.empty())
        pieces.push_back(std::move(current));

    // A line read as nothing or with doubtful words may be text beside a
    // picture (a chip, an icon) that the recogniser read as one: its two sides
    // of the widest blank gap are read again on their own. So is a line read
    // as one word the recogniser is unsure of, where its ink changes colour
    // across a gap (a chip and a bet "6" read as "Be"): at that gap.
    if ((reading.words.empty() || doubtful > 0 || inkBreak) && splitsLeft > 0) {
        auto halves = reading.words.empty() || doubtful > 0 ? splitAtWidestGap(reading.line) : std::nullopt;
        if (!halves && inkBreak)
            halves = std::make_pair(linePart(reading.line, 0, *inkBreak),
                                    linePart(reading.line, *inkBreak, reading.line.image.cols));
        if (halves) {
            std::vector<TextObservation> split = readLine(api, halves->first, inner, sourceSize, splitsLeft - 1);
            std::vector<TextObservation> second = readLine(api, halves->second, inner, sourceSize, splitsLeft - 1);
            // A number parted at its separator ("169.917," "23") is one again.
            if (!split.empty() && !second.empty() && splitsNumber(split.back().text, second.front().text)) {
                join(split.back(), second.front());
                second.erase(second.begin());
            }
            for (TextObservation &observation : second)
                split.push_back(std::move(observation));
            return split;
        }
    }

    std::vector<TextObservation> observations;
    // Underscores matter only between words: a line of single words (most
    // amounts and names) needs no search for them.
    std::vector<Bar> bars;
    if (std::any_of(pieces.begin(), pieces.end(), [](const Piece &piece) { return piece.words.size() > 1; })) {
        cv::Mat scratch;
        const cv::Mat &image = reading.line.image;
        bars = findBars(image, cv::threshold(image, scratch, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU));
    }
    observations.reserve(pieces.size());
    for (const Piece &piece : pieces)
        observations.push_back(toObservation(piece, reading.line, bars, sourceSize.width(), sourceSize.height()));
    return observations;
}

} // namespace quorvel
