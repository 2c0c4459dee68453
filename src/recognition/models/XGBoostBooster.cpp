/*
 * Turns a model file into a live XGBoost handle and runs one-row predictions on it. Loading goes
 * from path checks to a bounded read, then through XGBoostModelCheck, and only the JSON text that
 * check returns reaches XGBoost. The feature count, objective and class count are read once during
 * loading and kept as members, so their getters touch neither the handle nor the lock. Later calls
 * that use the handle take m_mutex and copy XGBoost's buffers into Qt or standard containers
 * before releasing it.
 */
#include "recognition/models/XGBoostBooster.h"

#include "common/Json.h"
#include "common/RegularFile.h"
#include "recognition/models/ModelFileKind.h"
#include "recognition/models/XGBoostModelCheck.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <xgboost/c_api.h>

#include <cstdint>
#include <string>

namespace quorvel {

namespace {

// XGBoost keeps the message per thread, so this must run on the thread whose call failed, before
// that thread makes another XGBoost call.
QString lastError()
{
    return QString::fromUtf8(XGBGetLastError());
}

// A one-row prediction without a DMatrix: the array interface points at the caller's floats.
std::string denseArrayInterface(std::span<const float> row)
{
    // A row of 4 floats at address 4096 gives "data": [4096, true] and "shape": [1, 4]; true marks
    // the memory read-only and "<f4" means little-endian 32-bit floats. Only the address is passed
    // on, so the row must stay alive until the prediction returns.
    return "{\"data\": [" + std::to_string(reinterpret_cast<std::uintptr_t>(row.data()))
           + ", true], \"shape\": [1, " + std::to_string(row.size())
           + "], \"typestr\": \"<f4\", \"version\": 3}";
}

// Plain probabilities for every class; NaN marks a missing value.
constexpr const char *kPredictConfig =
    "{\"type\": 0, \"training\": false, \"iteration_begin\": 0, \"iteration_end\": 0, "
    "\"strict_shape\": false, \"cache_id\": 0, \"missing\": NaN}";

} // namespace

Expected<std::unique_ptr<XGBoostBooster>> XGBoostBooster::load(const QString &path)
{
    // Asked before the extension test, so that its own message wins over the general one below.
    if (std::optional<QString> refusal = ModelFileKind::coreMLRefusal(path))
        return makeError(*refusal);
    if (!ModelFileKind::isXGBoostModelFile(path))
        return makeError(QStringLiteral("%1: a strategy model must be an XGBoost model file "
                                        "(.json or .ubj).")
                             .arg(path));
    if (!QFileInfo::exists(path))
        return makeError(QStringLiteral("The model file %1 does not exist.").arg(path));
    Expected<QByteArray> bytes = RegularFile::read(path, kMaxFileBytes);
    if (!bytes)
        return makeError(QStringLiteral("Cannot open the model file: %1").arg(bytes.error()));
    // "MODEL.UBJ" counts as binary too; whatever else passed the extension test is read as JSON
    // text.
    const bool binary = QFileInfo(path).suffix().compare(QLatin1String("ubj"), Qt::CaseInsensitive) == 0;
    return fromBytes(*bytes, binary, path);
}

Expected<std::unique_ptr<XGBoostBooster>> XGBoostBooster::fromBytes(const QByteArray &bytes, bool binary,
                                                                    const QString &path)
{
    // XGBoost is handed the checked document itself, never the file again.
    Expected<std::string> document = XGBoostModelCheck::validatedJson(bytes, binary, path);
    if (!document)
        return makeError(document.error());

    BoosterHandle handle = nullptr;
    if (XGBoosterCreate(nullptr, 0, &handle) != 0)
        return makeError(QStringLiteral("XGBoost cannot create a model: %1").arg(lastError()));
    // The object owns the handle from here on, so each early return below frees it through the
    // destructor.
    std::unique_ptr<XGBoostBooster> booster(new XGBoostBooster(handle));

    if (XGBoosterLoadModelFromBuffer(handle, document->data(), bst_ulong(document->size())) != 0)
        return makeError(QStringLiteral("%1: XGBoost cannot read the model: %2").arg(path, lastError()));
    // One row at a time: more threads only add start-up cost.
    XGBoosterSetParam(handle, "nthread", "1");

    bst_ulong features = 0;
    if (XGBoosterGetNumFeature(handle, &features) != 0)
        return makeError(QStringLiteral("%1: XGBoost cannot read the model: %2").arg(path, lastError()));
    booster->m_featureCount = qint64(features);

    bst_ulong length = 0;
    const char *config = nullptr;
    if (XGBoosterSaveJsonConfig(handle, &length, &config) != 0)
        return makeError(QStringLiteral("%1: XGBoost cannot read the model: %2").arg(path, lastError()));
    // fromRawData wraps XGBoost's own buffer without copying it, so parsing has to finish before
    // the next XGBoost call may replace that buffer.
    const Expected<Json::Value> parsed = Json::parse(QByteArray::fromRawData(config, qsizetype(length)));
    if (!parsed)
        return makeError(QStringLiteral("%1: XGBoost gave an unreadable configuration.").arg(path));
    const Json::Value &json = *parsed;
    try {
        const auto &learner = json.at("learner");
        booster->m_objective = QString::fromStdString(learner.at("objective").at("name").get<std::string>());
        // The count is stored as text, so "3" becomes 3 and a missing entry becomes 0. Text that
        // is no number makes stoll throw, which ends in the same error as a missing key.
        const std::string classes =
            learner.at("learner_model_param").value("num_class", std::string("0"));
        booster->m_classCount = std::stoll(classes);
    } catch (const std::exception &) {
        return makeError(QStringLiteral("%1: XGBoost gave an unreadable configuration.").arg(path));
    }
    return booster;
}

XGBoostBooster::~XGBoostBooster()
{
    XGBoosterFree(m_handle);
}

QMap<QString, QString> XGBoostBooster::attributes() const
{
    std::lock_guard lock(m_mutex);
    QMap<QString, QString> out;
    bst_ulong count = 0;
    const char **names = nullptr;
    if (XGBoosterGetAttrNames(m_handle, &count, &names) != 0)
        return out;
    // The names live in thread-local storage that the next call overwrites.
    QStringList keys;
    // Each name is copied before the first XGBoosterGetAttr call below.
    for (bst_ulong i = 0; i < count; ++i)
        keys.append(QString::fromUtf8(names[i]));
    for (const QString &key : keys) {
        const char *value = nullptr;
        int found = 0;
        if (XGBoosterGetAttr(m_handle, key.toUtf8().constData(), &value, &found) == 0 && found)
            out.insert(key, QString::fromUtf8(value));
    }
    return out;
}

QStringList XGBoostBooster::featureNames() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    bst_ulong count = 0;
    const char **names = nullptr;
    if (XGBoosterGetStrFeatureInfo(m_handle, "feature_name", &count, &names) != 0)
        return out;
    for (bst_ulong i = 0; i < count; ++i)
        out.append(QString::fromUtf8(names[i]));
    return out;
}

Expected<std::vector<float>> XGBoostBooster::predict(std::span<const float> row) const
{
    // Built before taking the lock, since it reads nothing of the booster.
    const std::string values = denseArrayInterface(row);
    std::lock_guard lock(m_mutex);
    const bst_ulong *shape = nullptr;
    bst_ulong dimensions = 0;
    const float *result = nullptr;
    if (XGBoosterPredictFromDense(m_handle, values.c_str(), kPredictConfig, nullptr, &shape, &dimensions,
                                  &result)
        != 0) {
        return makeError(lastError());
    }
    // The element count is the product of the dimensions: a shape of [1, 3] gives 3 values, a
    // shape of [1] gives one.
    size_t total = 1;
    for (bst_ulong i = 0; i < dimensions; ++i)
        total *= size_t(shape[i]);
    // Copied while the lock is still held, because the next prediction may overwrite the buffer.
    return std::vector<float>(result, result + total);
}

} // namespace quorvel
