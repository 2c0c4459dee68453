/*
 * Assembles ONNX graphs as protobuf messages and trains a small XGBoost booster, then writes each
 * model to disk. Detector and classifier take one route: imageModel lays down the input and
 * reduces it to a tensor called "means", addHead hangs each output on that tensor, and save
 * serialises the graph through writeFile. Nodes are joined by tensor names alone, so a renamed
 * tensor must change at its producer and its readers together. The strategy model goes another
 * way, from generated poker hands through the engine's own feature code to a trained booster.
 */
#include "support/TestModels.h"

#include "recognition/advice/XGBoostStrategyEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <onnx/onnx_pb.h>
#include <xgboost/c_api.h>

#include <limits>
#include <stdexcept>

namespace quorvel::TestModels {

namespace {

// XGBoost's C functions return 0 on success and otherwise keep the reason in XGBGetLastError,
// which has to be read before another call replaces it.
void check(int status, const char *what)
{
    if (status != 0)
        throw std::runtime_error(std::string(what) + ": " + XGBGetLastError());
}

// Stores a constant in the graph under `name`, where nodes can take it as an input. The product of
// `dims` has to equal the number of values; nothing here checks it.
void addFloatTensor(onnx::GraphProto &graph, const std::string &name, const std::vector<int64_t> &dims,
                    const std::vector<float> &values)
{
    onnx::TensorProto *tensor = graph.add_initializer();
    tensor->set_name(name);
    tensor->set_data_type(onnx::TensorProto::FLOAT);
    for (int64_t d : dims)
        tensor->add_dims(d);
    for (float v : values)
        tensor->add_float_data(v);
}

// A one-dimensional constant, used as the shape input of Reshape, which ONNX requires to be int64.
// A target shape {5, 4} becomes a tensor of dims [2] holding 5 and 4.
void addInt64Tensor(onnx::GraphProto &graph, const std::string &name, const std::vector<int64_t> &values)
{
    onnx::TensorProto *tensor = graph.add_initializer();
    tensor->set_name(name);
    tensor->set_data_type(onnx::TensorProto::INT64);
    tensor->add_dims(int64_t(values.size()));
    for (int64_t v : values)
        tensor->add_int64_data(v);
}

// Declares a graph input or output as a float tensor of fixed shape. The name must match the
// tensor that the nodes read or produce.
void setValueInfo(onnx::ValueInfoProto *info, const std::string &name, const std::vector<int64_t> &dims)
{
    info->set_name(name);
    onnx::TypeProto_Tensor *tensor = info->mutable_type()->mutable_tensor_type();
    tensor->set_elem_type(onnx::TensorProto::FLOAT);
    for (int64_t d : dims)
        tensor->mutable_shape()->add_dim()->set_dim_value(d);
}

// Appends a node, whose name joins output and operator, as in "pooled_GlobalAveragePool". ONNX
// wants nodes in topological order, so callers add a producer before its consumers. The graph owns
// the returned node; callers use the pointer to add attributes.
onnx::NodeProto *addNode(onnx::GraphProto &graph, const std::string &op, std::vector<std::string> inputs,
                         const std::string &output)
{
    onnx::NodeProto *node = graph.add_node();
    node->set_op_type(op);
    node->set_name(output + "_" + op);
    for (const std::string &input : inputs)
        node->add_input(input);
    node->add_output(output);
    return node;
}

// image [1,3,H,W] → pooled means [1,3], the input of every head.
onnx::ModelProto imageModel(QSize inputSize, const QMap<QString, QString> &metadata)
{
    onnx::ModelProto model;
    model.set_ir_version(7);
    model.set_producer_name("quorvel-tests");
    // The operator set version fixes by which rules a runtime reads each node added later.
    model.add_opset_import()->set_version(11);
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        onnx::StringStringEntryProto *entry = model.add_metadata_props();
        entry->set_key(it.key().toStdString());
        entry->set_value(it.value().toStdString());
    }
    onnx::GraphProto &graph = *model.mutable_graph();
    graph.set_name("test");
    // The layout puts height before width, the reverse of QSize: an input 64 wide and 32 high is
    // declared {1, 3, 32, 64}.
    setValueInfo(graph.add_input(), "image", {1, 3, inputSize.height(), inputSize.width()});
    addNode(graph, "GlobalAveragePool", {"image"}, "pooled");
    onnx::NodeProto *flatten = addNode(graph, "Flatten", {"pooled"}, "means");
    // Pooling leaves [1,3,1,1]; flattening from axis 1 keeps the batch dimension and folds the
    // rest into [1,3], the rank Gemm needs.
    onnx::AttributeProto *axis = flatten->add_attribute();
    axis->set_name("axis");
    axis->set_type(onnx::AttributeProto::INT);
    axis->set_i(1);
    return model;
}

// means [1,3] · weightsᵀ + bias [K] with weights [K,3] (the layout of a
// linear layer export), reshaped to `shape` when given.
void addHead(onnx::ModelProto &model, const std::string &name, const std::vector<float> &weights,
             const std::vector<float> &bias, const std::vector<int64_t> &shape)
{
    onnx::GraphProto &graph = *model.mutable_graph();
    // The bias alone sets the number of outputs K, so `weights` must hold 3 × K values, row after
    // row.
    const int64_t k = int64_t(bias.size());
    addFloatTensor(graph, name + "_w", {k, 3}, weights);
    addFloatTensor(graph, name + "_b", {k}, bias);
    const auto gemm = [&](const std::string &output) {
        // Gemm multiplies A by B, and [1,3] does not fit [K,3]; transB turns the weights into
        // [3,K], which gives [1,K].
        onnx::AttributeProto *transB = addNode(graph, "Gemm", {"means", name + "_w", name + "_b"}, output)->add_attribute();
        transB->set_name("transB");
        transB->set_type(onnx::AttributeProto::INT);
        transB->set_i(1);
    };
    // Without a shape the Gemm result is itself the graph output, so it takes the head's name
    // directly.
    if (shape.empty()) {
        gemm(name);
        setValueInfo(graph.add_output(), name, {1, k});
        return;
    }
    // Here the head's name must go to the Reshape result, so the Gemm output gets a name of its
    // own. Five boxes, for example, leave Gemm as [1,20] and Reshape as [5,4]; the product of
    // `shape` has to equal K.
    gemm(name + "_flat");
    addInt64Tensor(graph, name + "_shape", shape);
    addNode(graph, "Reshape", {name + "_flat", name + "_shape"}, name);
    setValueInfo(graph.add_output(), name, shape);
}

QString save(const onnx::ModelProto &model, const QString &folder, const QString &fileName)
{
    std::string bytes;
    if (!model.SerializeToString(&bytes))
        throw std::runtime_error("cannot serialise the ONNX model");
    return writeFile(folder, fileName, QByteArray::fromStdString(bytes));
}

// Gives the texts as one JSON array, such as ["fold","call","raise"], the form in which class
// labels are stored in both kinds of model.
std::string jsonTexts(const QStringList &texts)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array.dump();
}

// The position in the string plus 2: '2' gives 2, 'T' gives 10, 'K' gives 13 and 'A' gives 14. A
// character that is not a rank gives 1, because indexOf returns -1.
float rankValue(QChar rank)
{
    return float(QStringLiteral("23456789TJQKA").indexOf(rank) + 2);
}

} // namespace

// Replaces an existing file. The result of mkpath is not looked at; a folder that could not be
// made shows up as the failing open, and a short write throws as well.
QString writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

// means → Gemm → hidden [1,N] → Gemm with zero weights → [1,3] of zeros, added
// to means: the heads read the same numbers, through N × 7 real weights.
static void addHiddenLayer(onnx::ModelProto &model, int units)
{
    // The node that produced "means" now produces "means_in", which frees the old name for the Add
    // below. Heads go on reading "means" without knowing of the layer. This has to run before
    // addHead, or the heads would stand ahead of the node that makes their input.
    onnx::GraphProto &graph = *model.mutable_graph();
    for (onnx::NodeProto &node : *graph.mutable_node())
        for (std::string &output : *node.mutable_output())
            if (output == "means")
                output = "means_in";
    // Varied values from 0 to 96/97, repeating every 97 entries, for a [N,3] matrix.
    std::vector<float> weights(std::size_t(units) * 3);
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = float(i % 97) / 97.0f;
    const auto gemm = [&](const std::string &input, const std::string &name, const std::string &output) {
        onnx::AttributeProto *transB = addNode(graph, "Gemm", {input, name + "_w", name + "_b"}, output)->add_attribute();
        transB->set_name("transB");
        transB->set_type(onnx::AttributeProto::INT);
        transB->set_i(1);
    };
    addFloatTensor(graph, "hidden_w", {int64_t(units), 3}, weights);
    addFloatTensor(graph, "hidden_b", {int64_t(units)}, std::vector<float>(std::size_t(units), 0.5f));
    gemm("means_in", "hidden", "hidden");
    // With transB the [3,N] zeros turn the hidden [1,N] into [1,3] zeros whatever the image holds,
    // so the Add returns "means_in" unchanged.
    addFloatTensor(graph, "back_w", {3, int64_t(units)}, std::vector<float>(std::size_t(units) * 3, 0.0f));
    addFloatTensor(graph, "back_b", {3}, {0.0f, 0.0f, 0.0f});
    gemm("hidden", "back", "nothing");
    addNode(graph, "Add", {"means_in", "nothing"}, "means");
}

// Rewrites the file in place: only the dims of the matching initializer change, its stored data
// stays. Throws when the file cannot be read or parsed, or when no initializer has that name.
void setWeightShape(const QString &path, const QString &name, const std::vector<qint64> &dims)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    onnx::ModelProto model;
    if (!model.ParseFromString(file.readAll().toStdString()))
        throw std::runtime_error("not an ONNX model: " + path.toStdString());
    // Closed here because save opens the same path again for writing.
    file.close();
    bool found = false;
    for (onnx::TensorProto &tensor : *model.mutable_graph()->mutable_initializer()) {
        if (tensor.name() != name.toStdString())
            continue;
        tensor.clear_dims();
        for (qint64 d : dims)
            tensor.add_dims(d);
        found = true;
    }
    if (!found)
        throw std::runtime_error("no weight " + name.toStdString());
    const QFileInfo info(path);
    save(model, info.absolutePath(), info.fileName());
}

// Each output is a head with zero weights, so its bias is the answer for any image. The hidden
// layer, when asked for, goes in before the first head.
QString makeDetector(const QString &folder, const QString &fileName, const DetectorSpec &spec)
{
    onnx::ModelProto model = imageModel(spec.inputSize, spec.metadata);
    if (spec.hiddenUnits > 0)
        addHiddenLayer(model, spec.hiddenUnits);
    const int64_t count = int64_t(spec.boxes.size());

    // Laid out box after box, four numbers each, which is the order the reshape to [count,4] reads
    // back.
    std::vector<float> boxes;
    for (const auto &box : spec.boxes)
        boxes.insert(boxes.end(), box.begin(), box.end());
    addHead(model, "coordinates", std::vector<float>(3 * boxes.size(), 0.0f), boxes, {count, 4});

    // The first row sets the number of classes, so the other rows must be as long and there must
    // be one per box; otherwise the flattened scores do not fill [count, classes].
    const size_t classes = spec.scores.empty() ? 0 : spec.scores.front().size();
    if (classes > 0) {
        std::vector<float> scores;
        for (const auto &row : spec.scores)
            scores.insert(scores.end(), row.begin(), row.end());
        addHead(model, "confidence", std::vector<float>(3 * scores.size(), 0.0f), scores,
                {count, int64_t(classes)});
    }
    if (spec.objectness)
        addHead(model, "objectness", std::vector<float>(3 * spec.objectness->size(), 0.0f), *spec.objectness,
                {count});
    return save(model, folder, fileName);
}

// The bias decides how many classes there are. Classes without a row in `weights` keep zeros and
// rows beyond the bias are ignored. Class 2's third channel lands at index 2 × 3 + 2 = 8.
QString makeClassifier(const QString &folder, const QString &fileName, const ClassifierSpec &spec)
{
    onnx::ModelProto model = imageModel(spec.inputSize, spec.metadata);
    const size_t classes = spec.bias.size();
    std::vector<float> weights(3 * classes, 0.0f);
    for (size_t c = 0; c < classes && c < spec.weights.size(); ++c)
        for (size_t channel = 0; channel < 3; ++channel)
            weights[c * 3 + channel] = spec.weights[c][channel];
    addHead(model, "probabilities", weights, spec.bias, {});
    return save(model, folder, fileName);
}

// Zero weights cancel the image and leave the bias as the score. With no labels the metadata entry
// is left out altogether.
ClassifierSpec fixedClassifier(const std::vector<float> &scores, const QStringList &labels)
{
    ClassifierSpec spec;
    spec.weights.assign(scores.size(), {0, 0, 0});
    spec.bias = scores;
    if (!labels.isEmpty())
        spec.metadata.insert(QStringLiteral("classLabels"), QString::fromStdString(jsonTexts(labels)));
    return spec;
}

// Keeps the engine's order, which makeStrategy takes as the column order of its training matrix.
QStringList strategyFeatureNames()
{
    QStringList names;
    for (const QString &name : XGBoostStrategyEngine::featureNames())
        names.append(name);
    return names;
}

QString makeStrategy(const QString &folder, const QString &fileName, const StrategySpec &spec)
{
    // Every two-card hand from a few ranks in two suits, before the flop, six players.
    const QString ranks = QStringLiteral("AKQJT952");
    // Eight ranks in two suits make 16 cards, and the ordered pairs of different cards 16 × 15 =
    // 240 training rows.
    const QString suits = QStringLiteral("sh");
    QStringList cards;
    for (QChar r : ranks)
        for (QChar s : suits)
            cards.append(QString(r) + s);

    // One flat matrix, row after row, with columns in the order of spec.featureNames; `labels`
    // gets one entry per row.
    std::vector<float> data;
    std::vector<float> labels;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // Both orders of a hand are trained on; only a card paired with itself is skipped.
        for (qsizetype j = 0; j < cards.size(); ++j) {
            if (i == j)
                continue;
            RecognitionResult result;
            PlayerInfo hero;
            hero.name = QStringLiteral("Hero");
            hero.stack = QStringLiteral("200");
            hero.cards = {Card{cards[i]}, Card{cards[j]}};
            result.players.assign(6, PlayerInfo{});
            result.players[0] = hero;
            result.table.blinds = QStringLiteral("1/2");
            result.table.pot = QStringLiteral("3");
            // The features come from the engine's own code, so training encodes a hand just as the
            // engine's functions do.
            const auto context = XGBoostStrategyEngine::strategyContext(result, 0);
            const auto features = XGBoostStrategyEngine::strategyFeatures(result, context);
            for (const QString &name : spec.featureNames) {
                float value = 0;
                for (const auto &feature : features)
                    if (feature.name == name)
                        value = XGBoostStrategyEngine::encode(feature);
                data.push_back(value);
            }
            // This is the lower of the two ranks, so 13 or more means that both cards are kings or
            // aces. AK gives 13 and label 2, AQ gives 12 and label 0, and QQ gives 12 but is a
            // pair, so label 1. The labels index the default classLabels.
            const float high = std::min(rankValue(cards[i][0]), rankValue(cards[j][0]));
            const bool pair = cards[i][0] == cards[j][0];
            labels.push_back(high >= 13 ? 2.0f : pair ? 1.0f : 0.0f);
        }
    }

    const bst_ulong rows = bst_ulong(labels.size());
    const bst_ulong columns = bst_ulong(spec.featureNames.size());
    // NaN is declared as the mark for a missing value, so the zero of an unknown feature counts as
    // a real number.
    DMatrixHandle matrix = nullptr;
    check(XGDMatrixCreateFromMat(data.data(), rows, columns, std::numeric_limits<float>::quiet_NaN(), &matrix),
          "XGDMatrixCreateFromMat");
    check(XGDMatrixSetFloatInfo(matrix, "label", labels.data(), rows), "XGDMatrixSetFloatInfo");
    BoosterHandle booster = nullptr;
    check(XGBoosterCreate(&matrix, 1, &booster), "XGBoosterCreate");
    check(XGBoosterSetParam(booster, "objective", spec.objective.toUtf8().constData()), "objective");
    // Must cover the labels 0 to 2 made above.
    check(XGBoosterSetParam(booster, "num_class", "3"), "num_class");
    check(XGBoosterSetParam(booster, "max_depth", "4"), "max_depth");
    check(XGBoosterSetParam(booster, "eta", "0.5"), "eta");
    // One thread and a fixed seed keep the training repeatable.
    check(XGBoosterSetParam(booster, "nthread", "1"), "nthread");
    check(XGBoosterSetParam(booster, "seed", "0"), "seed");
    // Under multi:softprob each round adds one tree per class, so 12 rounds give 36 trees.
    for (int round = 0; round < 12; ++round)
        check(XGBoosterUpdateOneIter(booster, round, matrix), "XGBoosterUpdateOneIter");

    // Names set on the DMatrix are not saved with the model; the booster keeps them.
    std::vector<QByteArray> names;
    // These pointers borrow from `names`, which therefore is filled first and has to live until
    // the call below returns.
    std::vector<const char *> namePointers;
    for (const QString &name : spec.featureNames)
        names.push_back(name.toUtf8());
    for (const QByteArray &name : names)
        namePointers.push_back(name.constData());
    if (spec.saveFeatureNames && !namePointers.empty())
        check(XGBoosterSetStrFeatureInfo(booster, "feature_name", namePointers.data(), bst_ulong(namePointers.size())),
              "XGBoosterSetStrFeatureInfo");
    if (spec.classLabels)
        check(XGBoosterSetAttr(booster, "classLabels", jsonTexts(*spec.classLabels).c_str()), "XGBoosterSetAttr");
    // Set after the labels, so an entry called "classLabels" here replaces them.
    for (auto it = spec.attributes.begin(); it != spec.attributes.end(); ++it)
        check(XGBoosterSetAttr(booster, it.key().toUtf8().constData(), it.value().toUtf8().constData()),
              "XGBoosterSetAttr");

    // XGBoost writes the file itself, without writeFile, so the folder has to be made here.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    check(XGBoosterSaveModel(booster, QFile::encodeName(path).constData()), "XGBoosterSaveModel");
    XGBoosterFree(booster);
    XGDMatrixFree(matrix);
    return path;
}

} // namespace quorvel::TestModels
