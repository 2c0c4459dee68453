#pragma once

#include "common/Expected.h"
#include "recognition/advice/PokerRecommendationEngineProtocol.h"

#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorvel {

class XGBoostBooster;

// Advice from the user's trained strategy model: an XGBoost multi-class model
// (docs/models.md) over twenty features of the table state. The engine is
// immutable after creation and recommend() is safe to call from any thread.
class XGBoostStrategyEngine final : public PokerRecommendationEngineProtocol {
public:
    // What the features are built from.
    struct Context {
        QString summary;
        double bigBlind = 0;
        std::optional<double> pot;
        std::optional<double> stack;
        QStringList heroCards;
        QStringList boardCards;
        QString street = QStringLiteral("preflop");
    };

    using FeatureValue = std::variant<QString, qint64, double>;
    struct Feature {
        QString name;
        FeatureValue value;
    };
    static constexpr int featureCount = 20;
    using Features = std::array<Feature, featureCount>;

    // One prediction in the shape the answer is read from: "classProbability"
    // (class label → probability, in class order; integer keys when the model
    // has no text labels) and "classLabel" (the top class's label or index).
    using ClassKey = std::variant<QString, qint64>;
    struct Output {
        std::vector<std::pair<ClassKey, double>> classProbability;
        std::optional<ClassKey> classLabel;
    };

    // Reads the model and checks it against the contract: multi:softprob, feature
    // names set, and "classLabels" (when given) naming every class.
    static Expected<std::unique_ptr<XGBoostStrategyEngine>>
    create(const QString &path, std::optional<double> minConfidenceThreshold);
    ~XGBoostStrategyEngine() override;

    PokerRecommendation recommend(const RecognitionResult &result, int heroIndex) const override;

    std::optional<double> minConfidenceThreshold() const { return m_minConfidenceThreshold; }
    // The model's class labels as the engine names them ("0", "1", … without text labels).
    QStringList classNames() const;
    // The model the engine runs (the model checker runs it on rows of its own).
    const XGBoostBooster &booster() const { return *m_booster; }

    // ---- the steps of recommend(), public so each can be checked alone ----

    static Context strategyContext(const RecognitionResult &result, int heroIndex);
    // "street", "players_active", "pot_bb", "eff_stack_bb", "rank1", "rank2",
    // "suit1", "suit2", "is_suited", "is_pair", "b1_rank" … "b5_rank", "b1_suit" … "b5_suit".
    static Features strategyFeatures(const RecognitionResult &result, const Context &context);
    static const std::array<QString, featureCount> &featureNames();
    // The number a feature enters the model as: street preflop 0, flop 1, turn 2,
    // river 3; rank A 14, K 13, Q 12, J 11, T 10, 9…2 as themselves; suit s 0,
    // h 1, d 2, c 3; integers and doubles as they are. An empty or unknown text
    // is a missing value (NaN).
    static float encode(const Feature &feature);

    // The best entry of a table whose keys are all texts (first of equal best);
    // nothing for an empty table or one with integer keys.
    static std::optional<std::pair<QString, double>> topClassProbability(const Output &output);
    // "classLabel" as text (an integer as its decimal digits).
    static std::optional<QString> predictedLabel(const Output &output);
    // fold, check, call, bet, raise; allin / all-in / all_in → allIn; anything else → wait.
    static PokerAction actionFromLabel(const QString &label);
    // Steps after a successful prediction: label, action, confidence and reason.
    static PokerRecommendation answer(const Output &output, std::optional<double> minConfidenceThreshold,
                                      const QString &summary);

private:
    XGBoostStrategyEngine() = default;
    std::optional<Output> predict(const Features &features) const;

    std::unique_ptr<XGBoostBooster> m_booster;
    std::optional<double> m_minConfidenceThreshold;
    // For each model input, the index of its feature in Features; -1 for an
    // input the engine does not provide, which makes every prediction fail.
    std::vector<int> m_inputFeature;
    std::vector<ClassKey> m_classKeys;
};

} // namespace quorvel
