// Model files: the ONNX reader with its weight check, and XGBoost models, which
// go on into XGBoost itself once checked, the way Quorvel loads them.
#include "FuzzTargets.h"

#include "recognition/models/ModelDescription.h"
#include "recognition/models/OnnxModelFile.h"
#include "recognition/models/XGBoostBooster.h"

#include <xgboost/c_api.h>

#include <limits>
#include <vector>

namespace quorvel::fuzz {

namespace {

int xgboost(const std::uint8_t *data, std::size_t size, bool binary)
{
    // XGBoost's warnings about odd parameters would drown the fuzzer's output.
    static const bool quiet = XGBSetGlobalConfig(R"({"verbosity": 0})") == 0;
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Expected<std::unique_ptr<XGBoostBooster>> booster =
        XGBoostBooster::fromBytes(bytes, binary, QStringLiteral("fuzz.model"));
    if (!booster)
        return 0;
    ModelDescription::fromMetadata((*booster)->attributes());
    (*booster)->featureNames();
    const auto features = size_t((*booster)->featureCount());
    for (const float value : {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()})
        (*booster)->predict(std::vector<float>(features, value));
    return 0;
}

} // namespace

int onnxPrecheck(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (Expected<OnnxModelFile> file = OnnxModelFile::parse(bytes, QStringLiteral("fuzz.onnx")))
        ModelDescription::fromMetadata(file->metadata);
    return 0;
}

int xgboostJson(const std::uint8_t *data, std::size_t size) { return xgboost(data, size, false); }
int xgboostUbj(const std::uint8_t *data, std::size_t size) { return xgboost(data, size, true); }

} // namespace quorvel::fuzz
