#include "recognition/models/OnnxModelFile.h"

#include <QFile>
#include <QSet>

namespace quorvel {

namespace {

enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// Texts in the description (names, metadata) are small; a larger length in one
// of them means the file is not what it claims to be.
constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

struct Malformed {};

// Reads protobuf wire data from a file, one message at a time; each nested
// message is read up to its end position.
class WireReader {
public:
    explicit WireReader(QFile &file) : m_file(file) {}

    qint64 pos() const { return m_file.pos(); }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            char byte = 0;
            if (!m_file.getChar(&byte))
                throw Malformed{};
            value |= quint64(quint8(byte) & 0x7f) << shift;
            if (!(quint8(byte) & 0x80))
                return value;
        }
        throw Malformed{};
    }

    // Field number and wire type of the next field.
    std::pair<quint64, int> tag()
    {
        const quint64 key = varint();
        const quint64 field = key >> 3;
        if (field == 0)
            throw Malformed{};
        return {field, int(key & 7)};
    }

    // The end position of a length-delimited field that starts here.
    qint64 lengthEnd(qint64 limit)
    {
        const quint64 length = varint();
        if (length > quint64(limit - pos()))
            throw Malformed{};
        return pos() + qint64(length);
    }

    QString text(qint64 limit)
    {
        const qint64 end = lengthEnd(limit);
        if (end - pos() > kMaxTextBytes)
            throw Malformed{};
        const qint64 length = end - pos();
        const QByteArray bytes = m_file.read(length);
        if (bytes.size() != length)
            throw Malformed{};
        return QString::fromUtf8(bytes);
    }

    void skip(int wireType, qint64 limit)
    {
        switch (wireType) {
        case Varint:
            varint();
            return;
        case Fixed64:
            seek(pos() + 8, limit);
            return;
        case Fixed32:
            seek(pos() + 4, limit);
            return;
        case LengthDelimited:
            seek(lengthEnd(limit), limit);
            return;
        default: // groups are not used by ONNX
            throw Malformed{};
        }
    }

    void seek(qint64 to, qint64 limit)
    {
        if (to > limit || !m_file.seek(to))
            throw Malformed{};
    }

private:
    QFile &m_file;
};

void expectWireType(int actual, int expected)
{
    if (actual != expected)
        throw Malformed{};
}

std::pair<QString, QString> readStringEntry(WireReader &in, qint64 end)
{
    QString key, value;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 1 && type == LengthDelimited)
            key = in.text(end);
        else if (field == 2 && type == LengthDelimited)
            value = in.text(end);
        else
            in.skip(type, end);
    }
    return {key, value};
}

// TensorProto: only its name (field 8), to tell weights from real inputs.
QString readTensorName(WireReader &in, qint64 end)
{
    QString name;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 8 && type == LengthDelimited)
            name = in.text(end);
        else
            in.skip(type, end);
    }
    return name;
}

// TensorShapeProto.Dimension: dim_value (1) or dim_param (2).
qint64 readDimension(WireReader &in, qint64 end)
{
    qint64 value = -1;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 1 && type == Varint)
            value = qint64(in.varint());
        else
            in.skip(type, end);
    }
    return value;
}

struct ValueInfo {
    QString name;
    std::vector<qint64> shape;
};

// ValueInfoProto name (1) and type (2) → TypeProto.tensor_type (1) → shape (2) → dim (1).
ValueInfo readValueInfo(WireReader &in, qint64 end)
{
    ValueInfo info;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 1 && type == LengthDelimited) {
            info.name = in.text(end);
        } else if (field == 2 && type == LengthDelimited) {
            const qint64 typeEnd = in.lengthEnd(end);
            while (in.pos() < typeEnd) {
                const auto [typeField, typeWire] = in.tag();
                if (typeField != 1 || typeWire != LengthDelimited) {
                    in.skip(typeWire, typeEnd);
                    continue;
                }
                const qint64 tensorEnd = in.lengthEnd(typeEnd);
                while (in.pos() < tensorEnd) {
                    const auto [tensorField, tensorWire] = in.tag();
                    if (tensorField != 2 || tensorWire != LengthDelimited) {
                        in.skip(tensorWire, tensorEnd);
                        continue;
                    }
                    const qint64 shapeEnd = in.lengthEnd(tensorEnd);
                    while (in.pos() < shapeEnd) {
                        const auto [shapeField, shapeWire] = in.tag();
                        if (shapeField == 1 && shapeWire == LengthDelimited)
                            info.shape.push_back(readDimension(in, in.lengthEnd(shapeEnd)));
                        else
                            in.skip(shapeWire, shapeEnd);
                    }
                }
            }
        } else {
            in.skip(type, end);
        }
    }
    return info;
}

void readGraph(WireReader &in, qint64 end, OnnxModelFile &model)
{
    QSet<QString> weights;
    std::vector<ValueInfo> inputs;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 5 && type == LengthDelimited) // initializer
            weights.insert(readTensorName(in, in.lengthEnd(end)));
        else if (field == 11 && type == LengthDelimited) // input
            inputs.push_back(readValueInfo(in, in.lengthEnd(end)));
        else if (field == 12 && type == LengthDelimited) // output
            model.outputNames.append(readValueInfo(in, in.lengthEnd(end)).name);
        else
            in.skip(type, end);
    }
    // Older exporters list the weights among the inputs as well.
    for (const ValueInfo &input : inputs) {
        if (!weights.contains(input.name)) {
            model.inputName = input.name;
            model.inputShape = input.shape;
            break;
        }
    }
}

} // namespace

Expected<OnnxModelFile> OnnxModelFile::read(const QString &path)
{
    if (path.isEmpty())
        return makeError(QStringLiteral("No model file was given."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot open the model file %1: %2").arg(path, file.errorString()));
    if (file.size() == 0)
        return makeError(QStringLiteral("The model file %1 is empty.").arg(path));

    OnnxModelFile model;
    bool hasGraph = false;
    try {
        WireReader in(file);
        const qint64 end = file.size();
        while (in.pos() < end) {
            const auto [field, type] = in.tag();
            if (field == 7) { // graph
                expectWireType(type, LengthDelimited);
                readGraph(in, in.lengthEnd(end), model);
                hasGraph = true;
            } else if (field == 14) { // metadata_props
                expectWireType(type, LengthDelimited);
                const auto [key, value] = readStringEntry(in, in.lengthEnd(end));
                model.metadata.insert(key, value);
            } else {
                in.skip(type, end);
            }
        }
    } catch (const Malformed &) {
        return makeError(QStringLiteral("%1 is not a readable ONNX model file.").arg(path));
    }
    if (!hasGraph)
        return makeError(QStringLiteral("%1 is not an ONNX model file: it holds no graph.").arg(path));
    return model;
}

} // namespace quorvel
