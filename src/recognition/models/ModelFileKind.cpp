/*
 * Tells model files apart by the suffix of their path alone; nothing here opens the file. Both
 * checks go through suffixOf(), so letter case and a trailing slash make no difference to either.
 */
#include "recognition/models/ModelFileKind.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel::ModelFileKind {

namespace {
// "/m/Card.MLMODELC/" gives "mlmodelc". Without cleanPath() the name after the last slash would be
// empty and have no suffix.
QString suffixOf(const QString &path)
{
    // A compiled Core ML model is a folder, possibly given with a trailing "/".
    return QFileInfo(QDir::cleanPath(path)).suffix().toLower();
}
} // namespace

std::optional<QString> coreMLRefusal(const QString &path)
{
    const QString suffix = suffixOf(path);
    if (suffix != QLatin1String("mlmodel") && suffix != QLatin1String("mlmodelc"))
        return std::nullopt;
    return QStringLiteral(
               "%1 is a Core ML model, which cannot run on Linux. Use an ONNX model (.onnx) "
               "for the detectors and the card classifier, or an XGBoost model (.json or .ubj) "
               "for the strategy slot; docs/models.md describes how to make them.")
        .arg(QFileInfo(QDir::cleanPath(path)).fileName());
}

bool isXGBoostModelFile(const QString &path)
{
    const QString suffix = suffixOf(path);
    return suffix == QLatin1String("json") || suffix == QLatin1String("ubj");
}

} // namespace quorvel::ModelFileKind
