#include "recognition/reading/PlayerAreaParser.h"

#include "recognition/reading/AmountParser.h"
#include "recognition/reading/GeometrySlack.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {


constexpr double kNameTop = 0.40;
constexpr double kNameBottom = 0.75;
// A stack boxed under the plate lifts the name over the name band, to here.
constexpr double kLiftedNameTop = 0.30;
constexpr double kStackTop = 0.65;
constexpr double kStackBottom = 1.0;
constexpr double kBetTop = 0.10;
constexpr double kBetBottom = 0.55;
// Texts whose heights differ by less than this are "about the same size".
constexpr double kSameHeight = 0.02;
// A reading below this confidence is unsure of itself (the recogniser's own
// measure, 0…1); amounts read right stand near 1.
constexpr double kUnsure = 0.6;

bool inBand(double value, double top, double bottom) { return value >= top - kSlack && value <= bottom + kSlack; }

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x0410 && u <= 0x044F);
}

// Walks the candidates in token order; a later one replaces the provisional
// choice only when strictly better, so the earliest of equals stays.
template <class Better>
std::optional<qsizetype> choose(const std::vector<qsizetype> &candidates, Better better)
{
    std::optional<qsizetype> chosen;
    for (qsizetype index : candidates) {
        if (!chosen || better(*chosen, index))
            chosen = index;
    }
    return chosen;
}

bool sharesWidth(const Rect &a, const Rect &b) { return a.maxX() > b.minX() && a.minX() < b.maxX(); }

// An amount with a letter read into it ("C9,04" for "€9,04"): a separator
// between two digits, which no name holds.
bool amountReadWithALetter(const QString &text)
{
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if ((text[i] == u',' || text[i] == u'.') && text[i - 1].isDigit() && text[i + 1].isDigit())
            return true;
    }
    return false;
}

// Whether another text stands between a name and an amount, within the name's
// width. A text the recogniser is unsure of that reads as neither a word nor
// an amount ("—_") is some of a plate's rim or a box's border, and parts them
// no more than the rim does. With `lettered`, only a text with letters counts
// (a word, an action label): marks and digits there ("421)"), or an amount
// with a letter read into it ("U2.03"), may be a stack misread.
bool textBetween(const std::vector<OCRToken> &tokens, const std::vector<PlayerAreaParser::TokenClass> &classes,
                 qsizetype name, qsizetype amount, bool lettered = false)
{
    const Rect &nameBox = tokens[size_t(name)].box, &box = tokens[size_t(amount)].box;
    const double top = std::min(box.midY(), nameBox.midY()), bottom = std::max(box.midY(), nameBox.midY());
    for (qsizetype j = 0; j < qsizetype(tokens.size()); ++j) {
        const OCRToken &other = tokens[size_t(j)];
        if (j != amount && j != name && other.box.midY() > top && other.box.midY() < bottom
            && sharesWidth(other.box, nameBox)
            && (classes[size_t(j)] != PlayerAreaParser::TokenClass::neither || other.confidence >= kUnsure)
            && (!lettered
                || (std::any_of(other.text.begin(), other.text.end(), isLetter) && !amountReadWithALetter(other.text))))
            return true;
    }
    return false;
}

// The nearer of two amounts that share some of the name's width, with no
// other text between them and the name: the nearest whose centre lies half to
// three of the name's heights below the name's centre, and the nearest half a
// height to three heights of the taller of the two above it (a name of small
// letters, "sam", stands far lower than its digits are tall; a plate printed
// the other way up spaces its lines as widely as one printed name first); the
// one below unless the one above is clearly nearer. That is the other line of
// a name plate (in a font of its own, often larger), whether its texts are
// centred or left-aligned, and whichever way up the plate is printed: the
// plate's two lines stand closer together than either stands to a bet drawn
// over or under the plate. A bet drawn beside the plate shares none of the
// name's width, and one beyond the cards above the plate lies further up. An action label over the cards has the
// name between it and the stack. `tallerReach` measures the reach below by
// the taller of the two as well, as above: a stack set larger than a name of
// small letters ("oUpand" over "92.2K") stands further under its centre.
// (Used only once the name is chosen: while it is being chosen, a stray text
// read as letters, a misread amount among them, finds no plate by it.)
std::optional<qsizetype> amountBesideName(const std::vector<OCRToken> &tokens,
                                          const std::vector<PlayerAreaParser::TokenClass> &classes, qsizetype name,
                                          bool tallerReach = false)
{
    const Rect &nameBox = tokens[size_t(name)].box;
    std::optional<qsizetype> nearest[2];
    double nearestDistance[2] = {0, 0};
    for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
        const Rect &box = tokens[size_t(i)].box;
        const double below = box.midY() - nameBox.midY();
        const double distance = std::abs(below);
        const double reach = below > 0 && !tallerReach ? 3 * nameBox.height : 3 * std::max(nameBox.height, box.height);
        if (classes[size_t(i)] != PlayerAreaParser::TokenClass::numeric || distance <= 0.5 * nameBox.height
            || distance > reach || !sharesWidth(box, nameBox))
            continue;
        if (textBetween(tokens, classes, name, i))
            continue;
        const int side = below > 0 ? 0 : 1;
        if (!nearest[side] || distance < nearestDistance[side]) {
            nearest[side] = i;
            nearestDistance[side] = distance;
        }
    }
    if (nearest[0] && nearest[1]) {
        // Edge to edge: a plate's two lines stand clearly closer together,
        // by a quarter at least, than a bet drawn beside the plate; lines
        // spaced about evenly keep the usual way up.
        const double gapUnder = tokens[size_t(*nearest[0])].box.minY() - nameBox.maxY();
        const double gapOver = nameBox.minY() - tokens[size_t(*nearest[1])].box.maxY();
        return gapOver < 0.75 * gapUnder - kSlack ? nearest[1] : nearest[0];
    }
    return nearest[0] ? nearest[0] : nearest[1];
}

// A chip lying beside a bet may be read as a word of a character or two
// before it ("SJ 350.00", "<> 200"): no text of a seat is such a word and an
// amount, so the amount alone is read. A lone currency sign is the amount's
// own ("$ 1,250"), and digits alone are a number spaced within ("1 500"),
// which is no amount; a chip read as a digit among other marks ("$2 0.15") is
// still a chip.
QString withoutChip(const QString &text)
{
    const qsizetype space = text.indexOf(u' ');
    if (space < 1 || space > 2 || text.indexOf(u' ', space + 1) >= 0
        || (space == 1 && text.front().category() == QChar::Symbol_Currency)
        || std::all_of(text.begin(), text.begin() + space, [](QChar c) { return c.isDigit(); }))
        return text;
    const QString amount = text.mid(space + 1);
    return AmountParser::parseAmount(amount) ? amount : text;
}

// The sides of a box that fits an amount closely may be read as marks round
// it ("(2.058)", "(17,97|"): an amount between an opening and a closing mark
// is read alone. One mark alone is kept: a 1 may be read as an opening one
// ("$1,124" read "$4, (124"), a card's corner over the name as an opening
// mark and a digit ("[20"), a misread amount's end as a closing one ("4,21"
// read "421)").
QString withoutBoxSides(const QString &text)
{
    static const QString opening = QStringLiteral("([{|\\"), closing = QStringLiteral(")]}|\\");
    if (text.size() < 3 || !opening.contains(text.front()) || !closing.contains(text.back()))
        return text;
    const QString inside = text.mid(1, text.size() - 2);
    return AmountParser::parseAmount(inside) ? inside : text;
}

// What a text reads after case, spaces and dashes are dropped.
QString foldedWord(const QString &text)
{
    QString folded;
    for (QChar c : text) {
        if (c != u' ' && c != u'-' && c != u'_' && c != u'!')
            folded += c.toLower();
    }
    return folded;
}

const QStringList &actionWords()
{
    static const QStringList actions{
        QStringLiteral("fold"),   QStringLiteral("folded"), QStringLiteral("check"),  QStringLiteral("call"),
        QStringLiteral("bet"),    QStringLiteral("raise"),  QStringLiteral("allin"),  QStringLiteral("winner"),
        QStringLiteral("winners"), QStringLiteral("sittingout"), QStringLiteral("sitout"), QStringLiteral("away"),
        QStringLiteral("muck"),   QStringLiteral("mucked"), QStringLiteral("post"),   QStringLiteral("posted"),
        QStringLiteral("postsb"), QStringLiteral("postbb"), QStringLiteral("straddle"), QStringLiteral("show"),
        QStringLiteral("thinking"), QStringLiteral("timebank"), QStringLiteral("disconnected")};
    return actions;
}

// A player's action as clients print it over a seat ("Fold", "All-In",
// "Sitting Out").
bool isActionWord(const QString &text) { return actionWords().contains(foldedWord(text)); }

// Whether two words differ by one letter put in, left out or changed.
bool oneLetterApart(const QString &a, const QString &b)
{
    const QString &shorter = a.size() <= b.size() ? a : b;
    const QString &longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1)
        return false;
    qsizetype i = 0;
    while (i < shorter.size() && shorter[i] == longer[i])
        ++i;
    if (shorter.size() == longer.size())
        return shorter.mid(i + 1) == longer.mid(i + 1);
    return shorter.mid(i) == longer.mid(i + 1);
}

// An action label misread by a letter ("Foid", "Ralse") or cut after its
// first half ("Sittin", "Win"): a name may read so too ("Beth", "Wink"), so
// such a text is taken for the label only beside a smaller lettered text that
// could be the name, for a label is drawn larger than the name it covers.
bool nearActionWord(const QString &text)
{
    const QString folded = foldedWord(text);
    if (folded.size() < 3)
        return false;
    return std::any_of(actionWords().begin(), actionWords().end(), [&](const QString &action) {
        return (action.size() >= 4 && oneLetterApart(folded, action))
            || (2 * folded.size() >= action.size() && folded.size() < action.size() && action.startsWith(folded));
    });
}

// Where an amount's separator before its cents stands: its last separator,
// with two digits after it that end the text ("33,46", "1,234.56"); -1 when
// there is none.
qsizetype centsSeparator(const QString &text)
{
    const qsizetype at = text.size() - 3;
    if (at < 1 || (text[at] != u',' && text[at] != u'.') || !text[at + 1].isDigit() || !text[at + 2].isDigit())
        return -1;
    return at;
}

} // namespace

PlayerAreaParser::TokenClass PlayerAreaParser::classify(const QString &text)
{
    if (AmountParser::parseAmount(text))
        return TokenClass::numeric;
    for (QChar c : text) {
        if (isLetter(c))
            return TokenClass::lettered;
    }
    return TokenClass::neither;
}

std::vector<Rect> PlayerAreaParser::defaultCardRects()
{
    return {Rect{0.26, 0.05, 0.22, 0.32}, Rect{0.52, 0.05, 0.22, 0.32}};
}

std::optional<QString> PlayerAreaParser::storedAmountText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

PlayerHypothesis PlayerAreaParser::parseTokens(const std::vector<OCRToken> &tokens,
                                               const std::vector<Rect> &detectedRects)
{
    const qsizetype count = qsizetype(tokens.size());
    std::vector<qsizetype> nameCandidates;
    std::vector<qsizetype> lowNameCandidates;
    std::vector<qsizetype> liftedNameCandidates;
    std::vector<qsizetype> stackCandidates;
    std::vector<double> values(tokens.size(), 0.0);
    std::vector<TokenClass> classes(tokens.size(), TokenClass::neither);
    std::vector<QString> texts(tokens.size());
    for (qsizetype i = 0; i < count; ++i) {
        const OCRToken &token = tokens[size_t(i)];
        const double midY = token.box.midY();
        texts[size_t(i)] = withoutBoxSides(withoutChip(token.text));
        classes[size_t(i)] = classify(texts[size_t(i)]);
        switch (classes[size_t(i)]) {
        case TokenClass::lettered:
            // No player is named after an action, so a label drawn over the
            // seat (often its tallest text) is never the name.
            if (isActionWord(token.text) || amountReadWithALetter(texts[size_t(i)]))
                classes[size_t(i)] = TokenClass::neither;
            else if (inBand(midY, kNameTop, kNameBottom))
                nameCandidates.push_back(i);
            else if (midY > kNameBottom)
                lowNameCandidates.push_back(i);
            else if (midY >= kLiftedNameTop - kSlack)
                liftedNameCandidates.push_back(i);
            break;
        case TokenClass::numeric:
            if (isCardIndex(texts[size_t(i)], token.box, detectedRects)) {
                classes[size_t(i)] = TokenClass::neither;
                break;
            }
            values[size_t(i)] = AmountParser::parseAmount(texts[size_t(i)]).value_or(0);
            if (inBand(midY, kStackTop, kStackBottom))
                stackCandidates.push_back(i);
            break;
        case TokenClass::neither:
            break;
        }
    }
    auto box = [&](qsizetype i) -> const Rect & { return tokens[size_t(i)].box; };
    // A chip read apart from an amount, as a lone digit right beside it at
    // its height ("2" before "300", or before a one-digit bet "3"; a box's
    // side read as "1" before the stack in it), is read less surely than the
    // amount's own digits: it is no amount, neither bet nor stack, nor a
    // second amount that keeps a lone bet from being taken for one.
    std::vector<char> chip(tokens.size(), 0);
    for (qsizetype i = 0; i < count; ++i) {
        if (classes[size_t(i)] != TokenClass::numeric || texts[size_t(i)].size() != 1)
            continue;
        for (qsizetype j = 0; j < count && !chip[size_t(i)]; ++j) {
            const Rect &a = box(i), &b = box(j);
            const double overlap = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
            const double gap = std::max(a.minX(), b.minX()) - std::min(a.maxX(), b.maxX());
            chip[size_t(i)] = j != i && classes[size_t(j)] == TokenClass::numeric
                && tokens[size_t(j)].confidence > tokens[size_t(i)].confidence
                && overlap >= 0.5 * std::min(a.height, b.height) && gap <= 1.5 * b.height;
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (chip[size_t(i)]) {
            classes[size_t(i)] = TokenClass::neither;
            std::erase(stackCandidates, i);
        }
    }
    // A text found to be no name is no candidate wherever it stands: in the
    // band, at the area's foot or over the band.
    auto noName = [&](qsizetype i) {
        classes[size_t(i)] = TokenClass::neither;
        std::erase(nameCandidates, i);
        std::erase(lowNameCandidates, i);
        std::erase(liftedNameCandidates, i);
    };
    // An action label read a letter off or cut short is no name beside a
    // smaller lettered text, the name it is drawn over.
    std::vector<char> nearAction(tokens.size(), 0);
    for (qsizetype i = 0; i < count; ++i)
        nearAction[size_t(i)] = classes[size_t(i)] == TokenClass::lettered && nearActionWord(tokens[size_t(i)].text);
    for (qsizetype i = 0; i < count; ++i) {
        if (!nearAction[size_t(i)])
            continue;
        for (qsizetype j = 0; j < count; ++j) {
            if (classes[size_t(j)] == TokenClass::lettered && !nearAction[size_t(j)]
                && box(i).height - box(j).height >= kSameHeight - kSlack) {
                noName(i);
                break;
            }
        }
    }

    // Nor is a word of one or two characters beside a longer one: the end of
    // an action label read alone ("ut" of "Sitting Out") or a card's corner.
    auto dropLettered = [&](auto drop) {
        for (qsizetype i = 0; i < count; ++i) {
            if (classes[size_t(i)] == TokenClass::lettered && drop(i))
                noName(i);
        }
    };
    auto isShort = [&](qsizetype i) { return tokens[size_t(i)].text.size() <= 2; };
    bool longWord = false;
    for (qsizetype i = 0; i < count; ++i)
        longWord |= classes[size_t(i)] == TokenClass::lettered && !isShort(i);
    if (longWord)
        dropLettered(isShort);

    // A name is read surely; what reads as a word but unsurely is some other
    // text read wrong (an action label over the cards, "Raise" as "Ralisa";
    // a stack whose digits read as letters, "255K" as "ARE"). Such a text is
    // no name while the seat holds a lettered text read surely.
    const bool sureWord = std::any_of(tokens.begin(), tokens.end(), [&](const OCRToken &token) {
        return classes[size_t(&token - tokens.data())] == TokenClass::lettered && token.confidence >= kUnsure;
    });
    if (sureWord)
        dropLettered([&](qsizetype i) { return tokens[size_t(i)].confidence < kUnsure; });

    auto betterName = [&](qsizetype p, qsizetype q) {
        if (std::abs(box(p).height - box(q).height) < kSameHeight - kSlack)
            return std::abs(box(q).midY() - 0.5) < std::abs(box(p).midY() - 0.5);
        return box(q).height > box(p).height;
    };
    // A name stands on its plate with the stack right under or over it,
    // wherever the plate lies in the area (the area may be framed around a seat
    // whose bet or cards take more room on one side than the bands allow for);
    // only without such a plate do the bands choose. A text that stands alone
    // (an action label over the cards, however it reads) names nobody then.
    std::vector<qsizetype> plateNames;
    std::vector<std::optional<qsizetype>> plateAmount(tokens.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (classes[size_t(i)] == TokenClass::lettered)
            plateAmount[size_t(i)] = amountBesideName(tokens, classes, i);
        if (plateAmount[size_t(i)])
            plateNames.push_back(i);
    }
    // A plate's two lines stand closer together than either stands to a text
    // beyond the plate: of two lettered texts beside one amount, over and
    // under it, the clearly nearer is the name on its plate, not an action
    // label or a picture over a plate printed the other way up ("Out",
    // "iChecki"), however near the area's middle those stand. So too of two
    // texts each beside an amount of its own: a label drawn big between a bet
    // and the plate ("Winner" read "nner") stands as far under the bet as a
    // bet stands off any text, the name right over its stack. (A line of the
    // plate stands apart from the other, and reads as a sure word: a text
    // whose box runs into the amount's, or one the recogniser is unsure of,
    // is some of the plate's rim or a card's edge read as letters.)
    auto plateGap = [&](qsizetype i) {
        const Rect &name = box(i), &amount = box(*plateAmount[size_t(i)]);
        return std::max(amount.minY() - name.maxY(), name.minY() - amount.maxY());
    };
    // A plate's name is drawn at about its amount's size, never over twice as
    // tall: of two texts beside one amount, one that is stands for the cards
    // over the plate, read as letters ("AA", "REA").
    auto oversized = [&](qsizetype i) { return box(i).height > 2.2 * box(*plateAmount[size_t(i)]).height + kSlack; };
    auto betterPlateName = [&](qsizetype p, qsizetype q) {
        if (plateAmount[size_t(p)] == plateAmount[size_t(q)] && oversized(p) != oversized(q))
            return oversized(p);
        const double gapP = plateGap(p), gapQ = plateGap(q);
        // Of two texts beside one amount, one whose box runs into the
        // amount's is a card's edge or a label's part read as letters ("Cn"
        // over "41.1K"), while the name stands apart on its plate.
        if (plateAmount[size_t(p)] == plateAmount[size_t(q)] && (gapP > 0) != (gapQ > 0))
            return gapQ > 0;
        const qsizetype nearer = gapQ < gapP ? q : p;
        if (std::min(gapP, gapQ) > 0
            && (gapQ < 0.75 * gapP - kSlack || gapP < 0.75 * gapQ - kSlack)
            && tokens[size_t(nearer)].confidence >= kUnsure)
            return nearer == q;
        return betterName(p, q);
    };
    std::optional<qsizetype> name = choose(plateNames, betterPlateName);
    if (!name)
        name = choose(nameCandidates, betterName);
    // A plate printed the other way up puts its name at the area's foot,
    // under the name band; with its stack unread no plate shows, yet a word
    // there is still the name when nothing in the band is (the cards, which
    // may read as letters, lie at the area's head).
    if (!name)
        name = choose(lowNameCandidates, betterName);
    // A stack boxed under the plate lifts the name a little over the band;
    // with that stack unread, a word there is still the name when nothing in
    // the band or under it is (a card read as letters stands higher still).
    if (!name)
        name = choose(liftedNameCandidates, betterName);

    // The amount on the name's plate, right under or over the name, is the
    // stack wherever the plate sits in the area; only without one do the bands
    // choose. But a seat with a name and a single amount, off the name's plate
    // with no word between them, has its stack unread (or misread as marks):
    // the amount is a bet drawn beside the plate or well under it, which may
    // lie in the stack's band. (With two amounts off the plate, the name read
    // may be a piece of a longer one that shares none of the stack's width;
    // and a label drawn between a name and an amount parts a plate's lines
    // too: the bands choose then. An amount on the name's line, its top
    // level with the name's, is a plate's stack set on one line with the
    // name; a bet drawn beside the plate is not set to the name's letters.)
    const std::optional<qsizetype> plateStack = name ? amountBesideName(tokens, classes, *name, true) : std::nullopt;
    const auto amounts = std::count(classes.begin(), classes.end(), TokenClass::numeric);
    const auto amount = std::find(classes.begin(), classes.end(), TokenClass::numeric) - classes.begin();
    const bool onNameLine = name && amounts == 1 && std::abs(box(amount).minY() - box(*name).minY()) < 0.2 * box(*name).height
        && std::abs(box(amount).midY() - box(*name).midY()) < 0.5 * box(*name).height;
    const bool loneAmountOffPlate =
        name && !plateStack && amounts == 1 && !onNameLine && !textBetween(tokens, classes, *name, amount, true);
    // A stack is read surely; an amount in the band read unsurely is some
    // other text misread (a bet's chip and digits as one) while a sure one
    // is there.
    auto stackScore = [&](qsizetype i) { return box(i).height + 0.001 * values[size_t(i)]; };
    auto betterStack = [&](qsizetype p, qsizetype q) {
        const bool sureP = tokens[size_t(p)].confidence >= kUnsure, sureQ = tokens[size_t(q)].confidence >= kUnsure;
        return sureP != sureQ ? sureQ : stackScore(q) > stackScore(p);
    };
    // With the name unread no plate shows where the stack is: an amount
    // over the stack's band, under the bet's, with another amount under it,
    // is the plate's, over a bet drawn under the plate. So is the seat's only
    // amount there when it stands in the middle half of the area's width,
    // where the area is framed round the plate: every seat shows a stack and
    // few a bet, and a bet drawn beside the plate (or a neighbour's, by an
    // empty seat) stands off to a side.
    if (!name) {
        for (qsizetype i = 0; i < count; ++i) {
            const double midY = box(i).midY();
            const bool amountUnder = std::any_of(stackCandidates.begin(), stackCandidates.end(),
                                                 [&](qsizetype j) { return box(j).midY() > midY; });
            const bool loneInTheMiddle = amounts == 1 && std::abs(box(i).midX() - 0.5) < 0.25 + kSlack;
            if (classes[size_t(i)] == TokenClass::numeric && midY > kBetBottom + kSlack && midY < kStackTop - kSlack
                && (amountUnder || loneInTheMiddle))
                stackCandidates.push_back(i);
        }
    }
    std::optional<qsizetype> stack = plateStack || loneAmountOffPlate ? plateStack
                                                                      : choose(stackCandidates, betterStack);
    // With the name unread, two amounts the higher of which stands in the
    // name's band over the stack's may be a plate's line over a bet drawn
    // under the plate as well as a bet over the plate's line, which their
    // places do not tell: the larger is the stack, as a stack stands above
    // the bet it backs nearly always. (Two in the stack's band are the
    // plate's lines, the taller the stack, as above.)
    if (!name && amounts == 2) {
        const auto first = std::find(classes.begin(), classes.end(), TokenClass::numeric) - classes.begin();
        const auto second = std::find(classes.begin() + first + 1, classes.end(), TokenClass::numeric) - classes.begin();
        const double higher = std::min(box(first).midY(), box(second).midY());
        if (higher >= kNameTop - kSlack && higher < kStackTop - kSlack
            && values[size_t(first)] != values[size_t(second)])
            stack = values[size_t(first)] > values[size_t(second)] ? first : second;
    }
    // Any amount but the stack's token may be the bet, even one that reads as
    // the stack does: a player betting 20 with 20 behind. A chip beside a bet
    // may be read as a digit or two, unsure of itself: such a reading is no
    // bet while the seat holds a surer amount.
    auto isSure = [&](qsizetype i) { return texts[size_t(i)].size() > 2 || tokens[size_t(i)].confidence >= kUnsure; };
    // The digits that end a name may be read apart from its letters
    // ("Baron" and "67" of "Baron_67"): bare digits set right after the
    // name, their tops level with its letters' and no taller, are the
    // name's and no bet. (A bet drawn beside the plate stands beyond the
    // plate's rim, further off, and lower: it is not set to the name's line.)
    auto endsName = [&](qsizetype i) {
        if (!name || !std::all_of(texts[size_t(i)].begin(), texts[size_t(i)].end(), [](QChar c) { return c.isDigit(); }))
            return false;
        const Rect &a = box(*name), &b = box(i);
        const double gap = b.minX() - a.maxX();
        return b.height <= 1.2 * a.height && std::abs(b.minY() - a.minY()) <= 0.3 * b.height
            && gap > -0.2 * b.height && gap <= 1.6 * b.height;
    };
    auto isAmount = [&](qsizetype i) { return classes[size_t(i)] == TokenClass::numeric && i != stack && !endsName(i); };
    bool sureAmount = false;
    for (qsizetype i = 0; i < count; ++i)
        sureAmount |= isAmount(i) && isSure(i);
    auto isOtherAmount = [&](qsizetype i) { return isAmount(i) && (isSure(i) || !sureAmount); };
    std::vector<qsizetype> betCandidates;
    for (qsizetype i = 0; i < count; ++i) {
        if (isOtherAmount(i) && inBand(tokens[size_t(i)].box.midY(), kBetTop, kBetBottom))
            betCandidates.push_back(i);
    }
    auto betScore = [&](qsizetype i) { return 0.8 * (1 - box(i).midY()) + 0.2 * (1 - box(i).height); };
    const Rect plate = !name    ? (stack ? box(*stack) : Rect{})
                       : plateStack ? Rect::fromQRectF(box(*name).toQRectF().united(box(*plateStack).toQRectF()))
                                    : box(*name);
    auto nearerThePlate = [&](qsizetype p, qsizetype q) {
        auto distance = [&](qsizetype i) {
            return std::hypot(box(i).midX() - plate.midX(), box(i).midY() - plate.midY());
        };
        return distance(q) < distance(p);
    };
    // A bet drawn beside the plate, level with its two lines, is the seat's
    // own: what the bet band over the cards holds then reaches in from beyond
    // (a neighbour's bet, the pot's line) or is a card's rank. A lone
    // character there is no such bet, but a chip or an avatar's figure read
    // as a digit.
    std::vector<qsizetype> besidePlate;
    for (qsizetype i = 0; i < count && plateStack; ++i) {
        if (isOtherAmount(i) && texts[size_t(i)].size() > 1 && box(i).midY() > plate.minY()
            && box(i).midY() < plate.maxY() && !sharesWidth(box(i), plate))
            besidePlate.push_back(i);
    }
    std::optional<qsizetype> bet = !besidePlate.empty()
        ? choose(besidePlate, nearerThePlate)
        : choose(betCandidates, [&](qsizetype p, qsizetype q) { return betScore(q) > betScore(p); });
    // A bet drawn beside or below the plate (off the bet band) is the other
    // amount nearest the plate, even when the plate's stack went unread; or,
    // with the name unread, the other amount nearest the stack.
    if (!bet && (name || stack)) {
        std::vector<qsizetype> others;
        for (qsizetype i = 0; i < count; ++i) {
            if (isOtherAmount(i))
                others.push_back(i);
        }
        bet = choose(others, nearerThePlate);
    }

    // A table prints its amounts in one format, yet a small comma, whose tail
    // is a pixel or two, reads as a point (and a point as a comma now and
    // then): of a stack and a bet that both show cents, the one read less
    // surely takes the mark before its cents from the other. Only one with no
    // other separator: the two marks of "1,234.56" tell its format plainly.
    if (stack && bet) {
        const qsizetype less = tokens[size_t(*stack)].confidence < tokens[size_t(*bet)].confidence ? *stack
            : tokens[size_t(*bet)].confidence < tokens[size_t(*stack)].confidence                  ? *bet
                                                                                                 : -1;
        if (less >= 0) {
            const qsizetype surer = less == *stack ? *bet : *stack;
            QString &text = texts[size_t(less)];
            const qsizetype cents = centsSeparator(text), surerCents = centsSeparator(texts[size_t(surer)]);
            if (cents >= 0 && surerCents >= 0 && text.count(u',') + text.count(u'.') == 1)
                text[cents] = texts[size_t(surer)][surerCents];
        }
    }

    PlayerHypothesis hypothesis;
    if (name) {
        hypothesis.name = tokens[size_t(*name)].text;
        hypothesis.nameTokenIndex = *name;
    }
    if (stack) {
        hypothesis.stack = storedAmountText(texts[size_t(*stack)]);
        hypothesis.stackTokenIndex = *stack;
    }
    if (bet) {
        hypothesis.bet = storedAmountText(texts[size_t(*bet)]);
        hypothesis.betTokenIndex = *bet;
    }
    hypothesis.cardsRects = detectedRects.empty() ? defaultCardRects() : detectedRects;
    return hypothesis;
}

// A card's index (its rank, or a pip read as a digit) is one or two
// characters standing on a face-up card: no amount is drawn on a player's
// cards. The index is small beside its card, so a rectangle found around a
// text itself is no card; nor is one spanning most of the area, the seat's
// frame, whose inside holds the amounts. A card's pips side by side may read
// as one digit as wide as most of the card, yet no taller than the index.
bool PlayerAreaParser::isCardIndex(const QString &text, const Rect &box, const std::vector<Rect> &cards)
{
    if (text.size() > 2)
        return false;
    return std::any_of(cards.begin(), cards.end(), [&](const Rect &card) {
        return card.width < 0.6 && card.height < 0.65 && box.height < 0.4 * card.height
            && box.width < 0.8 * card.width && box.midX() > card.minX() && box.midX() < card.maxX()
            && box.midY() > card.minY() && box.midY() < card.maxY();
    });
}

bool PlayerAreaParser::cutByTheArea(const Rect &box, const QSizeF &areaPixels)
{
    const double across = std::min(box.x, 1 - box.maxX()) * areaPixels.width();
    const double down = std::min(box.y, 1 - box.maxY()) * areaPixels.height();
    return std::min(across, down) < 2;
}

double PlayerAreaParser::intersectionOverUnion(const Rect &a, const Rect &b)
{
    const double overlapWidth = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double overlapHeight = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    if (!(overlapWidth > 0) || !(overlapHeight > 0))
        return 0;
    const double overlap = overlapWidth * overlapHeight;
    const double denominator = a.width * a.height + b.width * b.height - overlap;
    if (!(denominator > 0))
        return 0;
    return overlap / denominator;
}

std::optional<qsizetype> PlayerAreaParser::matchTokenToZone(const std::optional<Rect> &zone,
                                                            const std::vector<OCRToken> &tokens, double iouThreshold,
                                                            double centerMaxDist)
{
    if (!zone || tokens.empty())
        return std::nullopt;

    qsizetype best = 0;
    double bestIoU = intersectionOverUnion(*zone, tokens[0].box);
    for (size_t i = 1; i < tokens.size(); ++i) {
        const double iou = intersectionOverUnion(*zone, tokens[i].box);
        if (iou > bestIoU) {
            best = qsizetype(i);
            bestIoU = iou;
        }
    }
    if (bestIoU >= iouThreshold - kSlack)
        return best;

    auto distance = [&](const Rect &box) { return std::hypot(zone->midX() - box.midX(), zone->midY() - box.midY()); };
    qsizetype nearest = 0;
    double nearestDistance = distance(tokens[0].box);
    for (size_t i = 1; i < tokens.size(); ++i) {
        const double d = distance(tokens[i].box);
        if (d < nearestDistance) {
            nearest = qsizetype(i);
            nearestDistance = d;
        }
    }
    if (nearestDistance <= centerMaxDist + kSlack)
        return nearest;
    return std::nullopt;
}

std::vector<DetectedRect> PlayerAreaParser::zonesFittingTheirTokens(const std::vector<DetectedRect> &zones,
                                                                    const std::vector<OCRToken> &tokens,
                                                                    double iouThreshold, double centerMaxDist)
{
    // The model tells where a seat's texts lie better than which is which: on a
    // plate printed the other way up it may swap name and stack, and it may
    // take the pot's line or an action label over the cards for a bet. Their
    // texts show the mistake, and the bands' choice then stands.
    std::vector<DetectedRect> kept;
    for (const DetectedRect &zone : zones) {
        const QString label = zone.label.value_or(QString()).toLower();
        const bool isName = label == u"name", isAmount = label == u"stack" || label == u"bet";
        if (isName || isAmount) {
            const std::optional<qsizetype> index = matchTokenToZone(zone.rect, tokens, iouThreshold, centerMaxDist);
            if (index) {
                const QString &text = tokens[size_t(*index)].text;
                const TokenClass tokenClass = classify(text);
                const bool fits = isName ? tokenClass == TokenClass::lettered && !isActionWord(text)
                                         : tokenClass == TokenClass::numeric;
                if (!fits)
                    continue;
            }
        }
        kept.push_back(zone);
    }
    return kept;
}

void PlayerAreaParser::dropShortBetBoxedNowhere(const std::vector<DetectedRect> &zones, PlayerHypothesis &hypothesis)
{
    if (hypothesis.bet && hypothesis.bet->size() <= 2 && lastZone(zones, u"stack") && !lastZone(zones, u"bet")) {
        hypothesis.bet.reset();
        hypothesis.betTokenIndex.reset();
    }
}

std::optional<Rect> PlayerAreaParser::lastZone(const std::vector<DetectedRect> &zones, QStringView lowerCaseLabel)
{
    std::optional<Rect> found;
    for (const DetectedRect &zone : zones) {
        if (zone.label && zone.label->toLower() == lowerCaseLabel)
            found = zone.rect;
    }
    return found;
}

void PlayerAreaParser::applyZoneDetections(const std::vector<DetectedRect> &zones, const std::vector<OCRToken> &tokens,
                                           PlayerHypothesis &hypothesis, double iouThreshold, double centerMaxDist)
{
    const std::optional<Rect> nameZone = lastZone(zones, u"name"), stackZone = lastZone(zones, u"stack"),
                              betZone = lastZone(zones, u"bet");

    // A zone may pick any token, even one the classes would not allow: the model
    // has seen the layout, the bands only guess it.
    if (const auto index = matchTokenToZone(nameZone, tokens, iouThreshold, centerMaxDist)) {
        hypothesis.nameTokenIndex = *index;
        hypothesis.name = tokens[size_t(*index)].text;
    }
    if (const auto index = matchTokenToZone(stackZone, tokens, iouThreshold, centerMaxDist)) {
        hypothesis.stackTokenIndex = *index;
        hypothesis.stack = storedAmountText(tokens[size_t(*index)].text);
    }
    if (const auto index = matchTokenToZone(betZone, tokens, iouThreshold, centerMaxDist)) {
        hypothesis.betTokenIndex = *index;
        hypothesis.bet = storedAmountText(tokens[size_t(*index)].text);
    }
}

} // namespace quorvel
