/*
 * Rewrites the token list in two passes, the name's first and then the stack's, which works on the
 * list the first one left. A pass gathers the tokens centred in its zone, walks them from left to
 * right while building the joined token in a copy, and checks what class of text came out. The
 * list is written to only after the last check, so a pass that gives up leaves it as it was.
 */
#include "recognition/reading/ZoneTextJoining.h"

#include "recognition/reading/PlayerAreaParser.h"

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

bool centredIn(const Rect &box, const Rect &zone)
{
    return box.midX() >= zone.minX() && box.midX() <= zone.maxX() && box.midY() >= zone.minY()
        && box.midY() <= zone.maxY();
}

bool sameLine(const Rect &a, const Rect &b)
{
    // Negative when one box lies wholly above the other. Spans 0.10–0.20 and 0.14–0.22 share 0.06,
    // more than half of the smaller height 0.08, and so count as one line.
    const double overlap = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return overlap >= 0.5 * std::min(a.height, b.height);
}

// Letters, digits and underscores, what a name is made of: a bet drawn on
// the name's line ("€9", "17.00") holds a sign or a separator.
bool nameFragment(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

void joinIn(const std::optional<Rect> &zone, bool amount, std::vector<OCRToken> &tokens)
{
    if (!zone)
        return;
    std::vector<std::size_t> fragments;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (centredIn(tokens[i].box, *zone)) {
            // One unfit text in the name's zone calls off the whole join; skipping just that token
            // could glue together pieces that stood on either side of it.
            if (!amount && !nameFragment(tokens[i].text))
                return;
            fragments.push_back(i);
        }
    }
    if (fragments.size() < 2)
        return;
    std::sort(fragments.begin(), fragments.end(),
              [&](std::size_t a, std::size_t b) { return tokens[a].box.midX() < tokens[b].box.midX(); });
    OCRToken whole = tokens[fragments.front()];
    for (std::size_t p = 1; p < fragments.size(); ++p) {
        const OCRToken &fragment = tokens[fragments[p]];
        // Each fragment is compared with its left neighbour, not with the first one, so a slightly
        // sloping line still holds together.
        if (!sameLine(tokens[fragments[p - 1]].box, fragment.box))
            return;
        whole.text += fragment.text;
        whole.box = Rect::fromQRectF(whole.box.toQRectF().united(fragment.box.toQRectF()));
        // The joined text is no surer than its least certain fragment.
        whole.confidence = std::min(whole.confidence, fragment.confidence);
    }
    if (PlayerAreaParser::classify(whole.text)
        != (amount ? PlayerAreaParser::TokenClass::numeric : PlayerAreaParser::TokenClass::lettered))
        return;
    // The lowest index in the list, which need not be the leftmost fragment: the joined token
    // takes the earliest place, and tokens outside the zone keep their order.
    const std::size_t first = *std::min_element(fragments.begin(), fragments.end());
    tokens[first] = whole;
    // Erasing from the highest index down keeps the remaining indices valid: for fragments 1, 3
    // and 4, the joined token stays at 1 while 4 and then 3 go.
    std::sort(fragments.begin(), fragments.end(), std::greater<>());
    for (std::size_t i : fragments) {
        if (i != first)
            tokens.erase(tokens.begin() + std::ptrdiff_t(i));
    }
}

} // namespace

std::vector<OCRToken> ZoneTextJoining::joined(const std::vector<DetectedRect> &zones, std::vector<OCRToken> tokens)
{
    joinIn(PlayerAreaParser::lastZone(zones, u"name"), false, tokens);
    joinIn(PlayerAreaParser::lastZone(zones, u"stack"), true, tokens);
    return tokens;
}

} // namespace quorvel
