/*
 * Cards travel through JSON as objects with the single key "raw", while the two hashes serve
 * unordered containers. Validity is a separate question, asked through isValidCardLabel.
 */
#include "recognition/types/Card.h"

#include <QRegularExpression>

namespace quorvel {

Json::Value Card::toJson() const
{
    Json::Value object = Json::Value::object();
    object["raw"] = Json::string(raw);
    return object;
}

Card Card::fromJson(const Json::Value &value)
{
    // The label is taken as it stands, so a caller that needs a proper one asks isValidCardLabel.
    return Card{Json::field(value, "raw", Json::readString)};
}

Json::Value Card::listToJson(const std::vector<Card> &cards)
{
    return Json::array(cards, [](const Card &card) { return card.toJson(); });
}

std::vector<Card> Card::listFromJson(const Json::Value &array) { return Json::list(array, Card::fromJson); }

size_t qHash(const Card &card, size_t seed) noexcept { return ::qHash(card.raw, seed); }

size_t qHash(const std::vector<Card> &cards, size_t seed) noexcept
{
    seed = ::qHash(cards.size(), seed);
    // Each hash seeds the next, so the order of the cards counts.
    for (const Card &card : cards)
        seed = qHash(card, seed);
    return seed;
}

bool isValidCardLabel(const QString &label)
{
    // Ten is "T", so "10h" fails, as do "ah" and the empty text of an unnamed card.
    static const QRegularExpression pattern(QStringLiteral("^(A|K|Q|J|T|9|8|7|6|5|4|3|2)(s|h|d|c)$"));
    return label == QLatin1String("back") || pattern.match(label).hasMatch();
}

} // namespace quorvel
