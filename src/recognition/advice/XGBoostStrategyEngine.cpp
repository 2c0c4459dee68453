/*
 * Turns a recognised table into one poker recommendation by running a trained multi-class model
 * over twenty features. create() loads the model, checks it, and works out once which feature
 * feeds which model input and how each class is keyed. recommend() then builds a context, derives
 * the features, encodes them into a row of floats, runs the model and maps the winning class to an
 * action. The calls share only what create() stored, and none of them changes it. A missing hand
 * or a failed prediction ends in a wait answer with its own reason.
 */
#include "recognition/advice/XGBoostStrategyEngine.h"

#include "recognition/reading/AmountParser.h"
#include "recognition/models/ModelDescription.h"
#include "recognition/advice/RuleBasedRecommendationEngine.h"
#include "recognition/models/XGBoostBooster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// NaN is how XGBoost marks a missing value, so an unread card stays distinct from a real code such
// as 0 for spades.
constexpr float kMissing = std::numeric_limits<float>::quiet_NaN();

// A card's rank (first character, upper case) and suit (last character, lower
// case); both empty when there is no such card or its text is one character.
QString rankOf(const QStringList &cards, qsizetype index)
{
    // The index is checked first because strategyFeatures() asks for two hero cards and five board
    // cards however many were read.
    if (index >= cards.size() || cards[index].size() < 2)
        return QString();
    return cards[index].left(1).toUpper();
}

QString suitOf(const QStringList &cards, qsizetype index)
{
    if (index >= cards.size() || cards[index].size() < 2)
        return QString();
    return cards[index].right(1).toLower();
}

// The feature name picks the scale: "street" uses the street list, a name containing "suit" the
// suit list, anything else the rank scale. "is_suited" also contains "suit", but it is carried as
// an integer and so does not come through here.
float encodeText(const QString &name, const QString &text)
{
    if (text.isEmpty())
        return kMissing;
    if (name == QLatin1String("street")) {
        // The position in this list is the number the model receives, so reordering it would
        // change the meaning of the input for a trained model.
        static const QStringList streets = {QStringLiteral("preflop"), QStringLiteral("flop"),
                                            QStringLiteral("turn"), QStringLiteral("river")};
        const qsizetype index = streets.indexOf(text);
        return index < 0 ? kMissing : float(index);
    }
    if (text.size() != 1)
        return kMissing;
    const QChar c = text[0];
    if (name.contains(QLatin1String("suit"))) {
        // As with the streets, the position is the code: "d" gives 2. Matching is case-sensitive,
        // which works because suitOf() lower-cases the suit.
        static const QString suits = QStringLiteral("shdc");
        const qsizetype index = suits.indexOf(c);
        return index < 0 ? kMissing : float(index);
    }
    switch (c.unicode()) {
    case u'A': return 14;
    case u'K': return 13;
    case u'Q': return 12;
    case u'J': return 11;
    case u'T': return 10;
    default:
        // Digits are taken by their distance from '0', so '9' gives 9. '0' and '1' are no ranks
        // and count as missing.
        if (c >= u'2' && c <= u'9')
            return float(c.unicode() - u'0');
        return kMissing;
    }
}

QString keyText(const XGBoostStrategyEngine::ClassKey &key)
{
    if (const QString *text = std::get_if<QString>(&key))
        return *text;
    return QString::number(std::get<qint64>(key));
}

// The answer for the cases where the model gives no result. The optional second field stays empty,
// and the summary is still passed on so the reader sees what was recognised.
PokerRecommendation waitAnswer(QString reason, double confidence, const QString &summary)
{
    return PokerRecommendation{PokerAction::wait, std::nullopt, std::move(reason), confidence, summary};
}

} // namespace

// Defined here, where XGBoostBooster is a complete type; the header only forward-declares it, and
// the unique_ptr member needs the full type to delete it.
XGBoostStrategyEngine::~XGBoostStrategyEngine() = default;

// The order is a contract with strategyFeatures(), which fills its values by position, and with
// the indexes create() stores in m_inputFeature. A change here has to be made there as well.
const std::array<QString, XGBoostStrategyEngine::featureCount> &XGBoostStrategyEngine::featureNames()
{
    static const std::array<QString, featureCount> names = {
        QStringLiteral("street"),  QStringLiteral("players_active"), QStringLiteral("pot_bb"),
        QStringLiteral("eff_stack_bb"), QStringLiteral("rank1"),     QStringLiteral("rank2"),
        QStringLiteral("suit1"),   QStringLiteral("suit2"),          QStringLiteral("is_suited"),
        QStringLiteral("is_pair"), QStringLiteral("b1_rank"),        QStringLiteral("b2_rank"),
        QStringLiteral("b3_rank"), QStringLiteral("b4_rank"),        QStringLiteral("b5_rank"),
        QStringLiteral("b1_suit"), QStringLiteral("b2_suit"),        QStringLiteral("b3_suit"),
        QStringLiteral("b4_suit"), QStringLiteral("b5_suit"),
    };
    return names;
}

// Either returns an engine with its mapping and class keys filled in, or an error; a load error is
// passed on as it came.
Expected<std::unique_ptr<XGBoostStrategyEngine>>
XGBoostStrategyEngine::create(const QString &path, std::optional<double> minConfidenceThreshold)
{
    Expected<std::unique_ptr<XGBoostBooster>> loaded = XGBoostBooster::load(path);
    if (!loaded)
        return makeError(loaded.error());
    std::unique_ptr<XGBoostBooster> booster = std::move(*loaded);

    // answer() reads the outputs as one probability per class, which is what multi:softprob
    // delivers; other objectives are turned down here instead of being misread later.
    if (booster->objective() != QLatin1String("multi:softprob") || booster->classCount() < 1)
        return makeError(QStringLiteral("%1: a strategy model must be a multi-class model with probability "
                                        "output (objective multi:softprob); this one uses %2.")
                             .arg(path, booster->objective()));

    // Inputs are matched by name, so a model with no names, or with a different number of names
    // than inputs, cannot be wired up.
    const QStringList names = booster->featureNames();
    if (names.isEmpty() || names.size() != booster->featureCount())
        return makeError(QStringLiteral("%1: the model does not name its %2 input features; set the "
                                        "feature names on the booster before saving it.")
                             .arg(path)
                             .arg(booster->featureCount()));

    std::unique_ptr<XGBoostStrategyEngine> engine(new XGBoostStrategyEngine);
    // The model may list its inputs in its own order. If its first input is "pot_bb", the first
    // entry becomes 2, the position of that name in featureNames(). An unknown name is stored as
    // -1 and does not stop creation; predict() then returns nothing.
    for (const QString &name : names) {
        const auto &known = featureNames();
        const auto found = std::find(known.begin(), known.end(), name);
        engine->m_inputFeature.push_back(found == known.end() ? -1 : int(found - known.begin()));
    }

    const QMap<QString, QString> attributes = booster->attributes();
    const qint64 classes = booster->classCount();
    if (std::optional<QStringList> labels = ModelDescription::textClassLabels(attributes)) {
        // predict() pairs probabilities with keys by position, so the label count must equal the
        // class count.
        if (labels->size() != classes)
            return makeError(QStringLiteral("%1: \"classLabels\" names %2 classes but the model has %3.")
                                 .arg(path)
                                 .arg(labels->size())
                                 .arg(classes));
        for (const QString &label : *labels)
            engine->m_classKeys.emplace_back(label);
    } else {
        // Without text labels the classes are their indexes, as integer labels.
        for (qint64 i = 0; i < classes; ++i)
            engine->m_classKeys.emplace_back(i);
    }

    // The booster is handed over last because the checks above still read from the local pointer,
    // which is null after the move.
    engine->m_booster = std::move(booster);
    engine->m_minConfidenceThreshold = minConfidenceThreshold;
    return engine;
}

QStringList XGBoostStrategyEngine::classNames() const
{
    QStringList out;
    for (const ClassKey &key : m_classKeys)
        out.append(keyText(key));
    return out;
}

// With an index outside the player list the context keeps its defaults. Its empty heroCards is
// what makes recommend() stop before the model runs.
XGBoostStrategyEngine::Context XGBoostStrategyEngine::strategyContext(const RecognitionResult &result,
                                                                                  int heroIndex)
{
    Context context;
    if (heroIndex < 0 || size_t(heroIndex) >= result.players.size()) {
        context.summary = RuleBasedRecommendationEngine::noSummary();
        return context;
    }
    const PlayerInfo &hero = result.players[size_t(heroIndex)];
    const TableInfo &table = result.table;
    // The same card reading as the rule engine: backs, empty texts and texts
    // that are not card notation are left out.
    context.heroCards = RuleBasedRecommendationEngine::readCards(hero.cards);
    context.boardCards = RuleBasedRecommendationEngine::readCards(table.communityCards);
    context.bigBlind = AmountParser::parseBigBlind(table.blinds);
    context.pot = AmountParser::parseOptionalAmount(table.pot);
    context.stack = AmountParser::parseOptionalAmount(hero.stack);

    // The street follows from the number of readable board cards alone: none is preflop, one to
    // three flop, four turn, five or more river.
    const qsizetype board = context.boardCards.size();
    context.street = board == 0   ? QStringLiteral("preflop")
                     : board <= 3 ? QStringLiteral("flop")
                     : board == 4 ? QStringLiteral("turn")
                                  : QStringLiteral("river");

    context.summary = RuleBasedRecommendationEngine::summary(context.heroCards, context.boardCards, hero, table);
    return context;
}

// Builds the features in exactly the order of featureNames(): ten for the table and the hero's
// hand, then five board ranks and five board suits.
XGBoostStrategyEngine::Features XGBoostStrategyEngine::strategyFeatures(const RecognitionResult &result,
                                                                                   const Context &context)
{
    // Scales an amount to big blinds: a pot of 15 at a big blind of 2 becomes 7.5. An unread
    // amount or an unknown big blind gives 0.0, not a missing value.
    const auto inBigBlinds = [&](const std::optional<double> &amount) {
        return amount && context.bigBlind > 0 ? *amount / context.bigBlind : 0.0;
    };
    const QString rank1 = rankOf(context.heroCards, 0);
    const QString rank2 = rankOf(context.heroCards, 1);
    const QString suit1 = suitOf(context.heroCards, 0);
    const QString suit2 = suitOf(context.heroCards, 1);

    const auto &names = featureNames();
    Features features;
    int i = 0;
    // Each call fills the next slot and takes its name from the same position, so the order of the
    // calls below is what ties values to names.
    const auto add = [&](FeatureValue value) {
        features[size_t(i)] = Feature{names[size_t(i)], std::move(value)};
        ++i;
    };
    add(context.street);
    // The cast selects the integer alternative of FeatureValue; this is the size of the whole
    // player list.
    add(qint64(result.players.size()));
    add(inBigBlinds(context.pot));
    add(inBigBlinds(context.stack));
    add(rank1);
    add(rank2);
    add(suit1);
    add(suit2);
    // Both texts must be present, since two unread suits are equal as empty strings and would
    // otherwise count as suited. The pair flag below guards against the same case.
    add(qint64(!suit1.isEmpty() && !suit2.isEmpty() && suit1 == suit2));
    add(qint64(!rank1.isEmpty() && !rank2.isEmpty() && rank1 == rank2));
    // Cards not yet dealt give empty texts, which encode as missing: on a three-card flop b4 and
    // b5 are NaN. Ranks and suits go in separate loops because the names list all ranks first.
    for (int card = 0; card < 5; ++card)
        add(rankOf(context.boardCards, card));
    for (int card = 0; card < 5; ++card)
        add(suitOf(context.boardCards, card));
    return features;
}

float XGBoostStrategyEngine::encode(const Feature &feature)
{
    if (const QString *text = std::get_if<QString>(&feature.value))
        return encodeText(feature.name, *text);
    if (const qint64 *integer = std::get_if<qint64>(&feature.value))
        return float(*integer);
    return float(std::get<double>(feature.value));
}

// A single integer key rejects the whole table, which sends answer() on to predictedLabel().
std::optional<std::pair<QString, double>> XGBoostStrategyEngine::topClassProbability(const Output &output)
{
    if (output.classProbability.empty())
        return std::nullopt;
    for (const auto &[key, probability] : output.classProbability)
        if (!std::holds_alternative<QString>(key))
            return std::nullopt;
    const auto *best = &output.classProbability.front();
    // The strict comparison keeps the earlier class on a tie.
    for (const auto &entry : output.classProbability)
        if (entry.second > best->second)
            best = &entry;
    return std::pair(std::get<QString>(best->first), best->second);
}

std::optional<QString> XGBoostStrategyEngine::predictedLabel(const Output &output)
{
    if (!output.classLabel)
        return std::nullopt;
    return keyText(*output.classLabel);
}

// Spaces around the label and letter case do not matter, so " Fold " is a fold.
PokerAction XGBoostStrategyEngine::actionFromLabel(const QString &label)
{
    const QString key = label.trimmed().toLower();
    if (key == QLatin1String("fold"))
        return PokerAction::fold;
    if (key == QLatin1String("check"))
        return PokerAction::check;
    if (key == QLatin1String("call"))
        return PokerAction::call;
    if (key == QLatin1String("bet"))
        return PokerAction::bet;
    if (key == QLatin1String("raise"))
        return PokerAction::raise;
    if (key == QLatin1String("allin") || key == QLatin1String("all-in") || key == QLatin1String("all_in"))
        return PokerAction::allIn;
    return PokerAction::wait;
}

// With text labels the top probability becomes the confidence. With integer keys the label is an
// index such as "2", which names no action, so the result is wait with confidence 1.
PokerRecommendation XGBoostStrategyEngine::answer(const Output &output,
                                                        std::optional<double> minConfidenceThreshold,
                                                        const QString &summary)
{
    std::optional<QString> label;
    double confidence = 0;
    if (const auto top = topClassProbability(output)) {
        label = top->first;
        confidence = top->second;
    } else if ((label = predictedLabel(output))) {
        confidence = 1.0;
    }
    const PokerAction action = label ? actionFromLabel(*label) : PokerAction::wait;
    // A low confidence changes only the reason text. With a threshold of 0.6 and a top probability
    // of 0.55 the action is kept and marked as low confidence.
    const bool low = minConfidenceThreshold && confidence < *minConfidenceThreshold;
    return PokerRecommendation{action, std::nullopt,
                               low ? QStringLiteral("ML policy (low confidence)") : QStringLiteral("ML policy"),
                               confidence, summary};
}

// Lays the features out in the model's own input order and pairs the returned probabilities with
// the class keys. Any failure gives an empty result, without details.
std::optional<XGBoostStrategyEngine::Output> XGBoostStrategyEngine::predict(const Features &features) const
{
    std::vector<float> row;
    row.reserve(m_inputFeature.size());
    for (const int index : m_inputFeature) {
        if (index < 0)
            return std::nullopt; // the model wants an input the engine does not have
        row.push_back(encode(features[size_t(index)]));
    }
    Expected<std::vector<float>> probabilities = m_booster->predict(row);
    // The loop below indexes both lists together, so a result of another length is treated as a
    // failed prediction.
    if (!probabilities || probabilities->size() != m_classKeys.size())
        return std::nullopt;

    Output output;
    size_t best = 0;
    for (size_t i = 0; i < m_classKeys.size(); ++i) {
        output.classProbability.emplace_back(m_classKeys[i], double((*probabilities)[i]));
        if ((*probabilities)[i] > (*probabilities)[best])
            best = i;
    }
    output.classLabel = m_classKeys[best];
    return output;
}

PokerRecommendation XGBoostStrategyEngine::recommend(const RecognitionResult &result, int heroIndex) const
{
    const Context context = strategyContext(result, heroIndex);
    // Covers both an invalid hero index and a hero whose cards are hidden or unreadable. The model
    // is not run in either case.
    if (context.heroCards.isEmpty())
        return waitAnswer(QStringLiteral("No hero cards yet"), 0.2, context.summary);
    const std::optional<Output> output = predict(strategyFeatures(result, context));
    if (!output)
        return waitAnswer(QStringLiteral("ML policy (prediction failed)"), 0, context.summary);
    return answer(*output, m_minConfidenceThreshold, context.summary);
}

} // namespace quorvel
