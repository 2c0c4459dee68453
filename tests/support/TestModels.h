#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// Small model files with known behaviour, built at test time: ONNX graphs
// through libonnx's protobuf classes and XGBoost models trained through its C
// API. Link the test with onnx_proto, protobuf and Quorvel::XGBoost (see
// tests/recognition/models.cmake).
namespace quorvel::TestModels {

// A detector whose outputs do not depend on the image: every run gives these
// boxes and scores. The image still flows through the graph (a pooled mean
// times zero weights), so OpenCV runs a real network.
struct DetectorSpec {
    QSize inputSize{64, 64};
    std::vector<std::array<float, 4>> boxes;   // centre x, centre y, width, height
    std::vector<std::vector<float>> scores;    // one row per box; all rows empty → no "confidence" output
    std::optional<std::vector<float>> objectness;
    QMap<QString, QString> metadata;           // metadata_props
    // A hidden layer of this many units between the pooled image and the heads
    // (7 weights each), which adds nothing to the outputs but makes the file as
    // large as a real detector: 500 000 units weigh about 14 MB.
    int hiddenUnits = 0;
};
QString makeDetector(const QString &folder, const QString &fileName, const DetectorSpec &spec);

// A classifier whose class c scores weights[c] · (mean R, mean G, mean B) + bias[c]
// over the model input (channels 0…1), without a softmax, so scores are exact.
struct ClassifierSpec {
    QSize inputSize{32, 32};
    std::vector<std::array<float, 3>> weights;
    std::vector<float> bias;
    QMap<QString, QString> metadata;
};
QString makeClassifier(const QString &folder, const QString &fileName, const ClassifierSpec &spec);
// A classifier that always answers `scores`, naming its classes `labels`.
ClassifierSpec fixedClassifier(const std::vector<float> &scores, const QStringList &labels);

// The twenty strategy input names.
QStringList strategyFeatureNames();

// A multi:softprob model trained on hero hands before the flop: A or K pairs and
// AK → "raise", other pairs → "call", the rest → "fold". Features not among
// the strategy inputs are fed zeros in training.
struct StrategySpec {
    QStringList featureNames = strategyFeatureNames();
    std::optional<QStringList> classLabels = QStringList{"fold", "call", "raise"};
    QMap<QString, QString> attributes; // further booster attributes
    QString objective = QStringLiteral("multi:softprob");
    bool saveFeatureNames = true; // false: trained on featureNames, saved without them
};
QString makeStrategy(const QString &folder, const QString &fileName, const StrategySpec &spec = {});

// Rewrites the ONNX file at `path` so that its weight `name` declares the shape
// `dims` while keeping the values it holds: a crafted file whose shape and data
// disagree.
void setWeightShape(const QString &path, const QString &name, const std::vector<qint64> &dims);

// Writes `bytes` to folder/fileName and returns the path.
QString writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes);

} // namespace quorvel::TestModels
