/*
 * Tries out a model file by creating the engine class that belongs to its kind, and passes on the
 * error text of the first step that fails. run picks the class by the exact kind string. For a
 * detector or classifier a successful create is the whole answer and the model is dropped at once;
 * a strategy model goes on to checkStrategy, which also predicts with it.
 */
#include "app/modelcheck/ModelCheck.h"

#include "recognition/advice/XGBoostStrategyEngine.h"
#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/models/XGBoostBooster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvel::ModelCheck {

namespace {

// The thresholds do not change what loads; these are the slots' own.
constexpr float kDetectorMinConfidence = 0.4f;
constexpr float kClassifierMinConfidence = 0.7f;
constexpr float kClassifierBackMinConfidence = 0.5f;

Expected<void> checkStrategy(const QString &path)
{
    Expected<std::unique_ptr<XGBoostStrategyEngine>> engine = XGBoostStrategyEngine::create(path, std::nullopt);
    if (!engine)
        return makeError(engine.error());
    // The booster belongs to the engine, so the engine must stay alive until the last prediction
    // below.
    const XGBoostBooster &booster = (*engine)->booster();
    booster.attributes();
    booster.featureNames();
    // A row of zeros takes one branch at every split, a row of missing values
    // each split's default branch.
    const size_t features = size_t(std::max<qint64>(booster.featureCount(), 0));
    // A negative feature count has become 0 above; cast directly to size_t it would ask for an
    // enormous row. With 3 features the rows are {0, 0, 0} and {NaN, NaN, NaN}.
    for (const float value : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<float> row(features, value);
        if (Expected<std::vector<float>> output = booster.predict(row); !output)
            return makeError(QStringLiteral("XGBoost cannot run the model: %1").arg(output.error()));
    }
    return {};
}

} // namespace

Expected<void> run(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("detector")) {
        if (auto model = OnnxCardDetector::create(path, kDetectorMinConfidence); !model)
            return makeError(model.error());
        return {};
    }
    if (kind == QLatin1String("classifier")) {
        if (auto model = OnnxCardClassifier::create(path, kClassifierMinConfidence, kClassifierBackMinConfidence);
            !model)
            return makeError(model.error());
        return {};
    }
    if (kind == QLatin1String("strategy"))
        return checkStrategy(path);
    // The comparisons are case-sensitive, so "Detector" ends up here too.
    return makeError(QStringLiteral("unknown kind of model \"%1\".").arg(kind));
}

} // namespace quorvel::ModelCheck
