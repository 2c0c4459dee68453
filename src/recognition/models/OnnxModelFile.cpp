/*
 * Walks an ONNX model's protobuf data once, front to back, gathering the input's name and shape,
 * the output names and the metadata, and checking that the tensors it meets hold as much data as
 * their shapes declare. parse() takes the top-level fields and hands the graph to readGraph(),
 * which goes down through nodes and attributes to tensors and nested graphs. The readers share one
 * WireReader, whose device position is their common cursor; a nested reader is given the end of
 * its message and must stop exactly there. Tensor values are skipped or counted, not kept. A
 * reader gives up by throwing Malformed, which parse() turns into an error.
 */
#include "recognition/models/OnnxModelFile.h"

#include "common/RegularFile.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace quorvel {

namespace {

// The low three bits of a field's key. The group types 3 and 4 have no name here, and skip()
// refuses them.
enum WireType { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

// Texts in the description (names, metadata) are small; a larger length in one
// of them means the file is not what it claims to be.
constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;
// Graphs nest through node attributes (the branches of If, the body of Loop);
// real models nest a few levels.
constexpr int kMaxNesting = 32;

// Why the file cannot be used; empty for damaged wire data.
struct Malformed {
    // parse() puts this after the model's name and a colon, so it is worded as the rest of that
    // line and ends with its own full stop.
    QString reason;
};

// Reads protobuf wire data from a device, one message at a time; each nested
// message is read up to its end position.
class WireReader {
public:
    // Keeps a reference, so the device must outlive the reader. It must also be open and seekable,
    // since skipping is done with seek().
    explicit WireReader(QIODevice &device) : m_device(device) {}

    qint64 pos() const { return m_device.pos(); }

    // Seven bits per byte, lowest group first; a set top bit means another byte follows. The bytes
    // AC 02 give 0x2C + (2 << 7) = 300. An eleventh byte is refused, as ten already cover 64 bits.
    // No limit is taken here: a number that runs past its message is caught afterwards by
    // lengthEnd(), seek() or expectAt().
    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            char byte = 0;
            if (!m_device.getChar(&byte))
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
        // The key 0x3A (58) is field 7 with wire type 2, the graph of a model. Field 0 is not
        // valid in protobuf, and readNodeHolder() relies on it being refused here.
        const quint64 field = key >> 3;
        if (field == 0)
            throw Malformed{};
        return {field, int(key & 7)};
    }

    // The end position of a length-delimited field that starts here.
    qint64 lengthEnd(qint64 limit)
    {
        const quint64 length = varint();
        // The length varint may itself have run past the limit; testing that first keeps limit -
        // pos() from going negative and turning into a huge unsigned number. Comparing with the
        // bytes left, rather than adding to pos(), means that a length near 2^64 cannot overflow.
        if (pos() > limit || length > quint64(limit - pos()))
            throw Malformed{};
        return pos() + qint64(length);
    }

    QString text(qint64 limit)
    {
        const qint64 end = lengthEnd(limit);
        // Checked before the read, so that a damaged length does not allocate a buffer of that
        // size.
        if (end - pos() > kMaxTextBytes)
            throw Malformed{};
        const qint64 length = end - pos();
        const QByteArray bytes = m_device.read(length);
        // A short read means that the device ended or failed, although the length fitted the
        // limit.
        if (bytes.size() != length)
            throw Malformed{};
        return QString::fromUtf8(bytes);
    }

    // Call it right after tag(), with the type that tag() gave: it moves over the value to the
    // next field.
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
        // A file device may accept a position beyond its end, so the limit has to be tested here
        // and not left to the device.
        if (to > limit || !m_device.seek(to))
            throw Malformed{};
    }

    // The number of varints packed between here and `end`, which is where the
    // reader stops.
    qint64 countVarints(qint64 end)
    {
        // Only the last byte of a varint has its top bit clear, so counting such bytes counts the
        // numbers without decoding them: AC 02 05 holds two. A number split between two buffers is
        // still counted once.
        qint64 count = 0;
        char last = 0;
        std::array<char, 64 * 1024> buffer;
        while (pos() < end) {
            const qint64 chunk = m_device.read(buffer.data(), std::min<qint64>(end - pos(), qint64(buffer.size())));
            // Without this, a device that stops giving data before `end` would keep the loop
            // running forever.
            if (chunk <= 0)
                throw Malformed{};
            for (qint64 i = 0; i < chunk; ++i)
                count += (quint8(buffer[size_t(i)]) & 0x80) ? 0 : 1;
            last = buffer[size_t(chunk - 1)];
        }
        // The run stops in the middle of a number. An empty run leaves `last` at 0 and counts as
        // no numbers.
        if (quint8(last) & 0x80)
            throw Malformed{};
        return count;
    }

    // Ends a nested message: fields that ran past its end mean damaged data.
    void expectAt(qint64 end) const
    {
        if (pos() != end)
            throw Malformed{};
    }

private:
    QIODevice &m_device;
};

void expectWireType(int actual, int expected)
{
    if (actual != expected)
        throw Malformed{};
}

std::pair<QString, QString> readStringEntry(WireReader &in, qint64 end)
{
    // Fields may come in any order. A missing key or value stays an empty text, and a repeated one
    // keeps the last.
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
    in.expectAt(end);
    return {key, value};
}

// TensorProto.DataType values and where each keeps its elements when not in
// raw_data.
enum class Storage { none, floats, int32s, strings, int64s, doubles, uint64s };

struct ElementType {
    // The two ways of storing differ in size: a FLOAT16 takes 2 bytes here but a whole int32 entry
    // in the typed field.
    int rawBytes;      // bytes per element in raw_data; 0 = not allowed there
    Storage storage;   // the typed field that may hold the elements instead
    int perElement;    // entries of that field per element (2 for complex numbers)
};

// Gives nothing for a number outside the table. That includes 0, the value a TensorData keeps when
// the file states no type, so checkTensor() refuses such a tensor.
std::optional<ElementType> elementType(qint64 dataType)
{
    switch (dataType) {
    case 1: return ElementType{4, Storage::floats, 1};    // FLOAT
    case 2: return ElementType{1, Storage::int32s, 1};    // UINT8
    case 3: return ElementType{1, Storage::int32s, 1};    // INT8
    case 4: return ElementType{2, Storage::int32s, 1};    // UINT16
    case 5: return ElementType{2, Storage::int32s, 1};    // INT16
    case 6: return ElementType{4, Storage::int32s, 1};    // INT32
    case 7: return ElementType{8, Storage::int64s, 1};    // INT64
    case 8: return ElementType{0, Storage::strings, 1};   // STRING
    case 9: return ElementType{1, Storage::int32s, 1};    // BOOL
    case 10: return ElementType{2, Storage::int32s, 1};   // FLOAT16
    case 11: return ElementType{8, Storage::doubles, 1};  // DOUBLE
    case 12: return ElementType{4, Storage::uint64s, 1};  // UINT32
    case 13: return ElementType{8, Storage::uint64s, 1};  // UINT64
    case 14: return ElementType{8, Storage::floats, 2};   // COMPLEX64
    case 15: return ElementType{16, Storage::doubles, 2}; // COMPLEX128
    case 16: return ElementType{2, Storage::int32s, 1};   // BFLOAT16
    default: return std::nullopt;
    }
}

// What a TensorProto declares and what it holds.
struct TensorData {
    QString name;
    std::vector<qint64> dims;
    qint64 dataType = 0;
    qint64 rawBytes = -1; // -1: no raw_data field
    // Indexed by the Storage value, so the size must grow with that enum. Entry 0 (none) stays
    // unused.
    std::array<qint64, 7> counts{}; // entries per Storage
    bool external = false;
};

// Adds instead of assigning because protobuf allows a repeated field to arrive in several pieces,
// packed or not.
void addCount(TensorData &tensor, Storage storage, qint64 count) { tensor.counts[size_t(storage)] += count; }

// A repeated number field, packed (one length-delimited run) or one entry per
// tag; `fixedBytes` is 4 or 8 for fixed-width numbers, 0 for varints.
qint64 readRepeated(WireReader &in, int type, int fixedBytes, qint64 end)
{
    // Returns the number of entries, not their values, and leaves the reader behind them. A packed
    // run of 12 bytes with `fixedBytes` 4 counts 3 entries; one of 13 bytes is refused.
    if (type == LengthDelimited) {
        const qint64 runEnd = in.lengthEnd(end);
        const qint64 length = runEnd - in.pos();
        if (fixedBytes == 0)
            return in.countVarints(runEnd);
        if (length % fixedBytes != 0)
            throw Malformed{};
        in.seek(runEnd, end);
        return length / fixedBytes;
    }
    const int expected = fixedBytes == 0 ? Varint : fixedBytes == 4 ? Fixed32 : Fixed64;
    expectWireType(type, expected);
    in.skip(type, end);
    return 1;
}

TensorData readTensor(WireReader &in, qint64 end)
{
    // Only collects. The type, shape and data may come in any order, so they can be compared only
    // once the whole tensor has been read; callers pass the result to checkTensor().
    TensorData tensor;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        switch (field) {
        case 1: // dims
            if (type == LengthDelimited) {
                const qint64 runEnd = in.lengthEnd(end);
                // A negative dimension is stored as a ten-byte varint and becomes negative again
                // in the cast, which checkTensor() then refuses. The last number may run past the
                // run's end, hence the check after the loop.
                while (in.pos() < runEnd)
                    tensor.dims.push_back(qint64(in.varint()));
                in.expectAt(runEnd);
            } else {
                expectWireType(type, Varint);
                tensor.dims.push_back(qint64(in.varint()));
            }
            break;
        case 2: // data_type
            expectWireType(type, Varint);
            tensor.dataType = qint64(in.varint());
            break;
        case 4: addCount(tensor, Storage::floats, readRepeated(in, type, 4, end)); break;
        case 5: addCount(tensor, Storage::int32s, readRepeated(in, type, 0, end)); break;
        case 6: // string_data: one length-delimited entry each
            expectWireType(type, LengthDelimited);
            in.skip(type, end);
            addCount(tensor, Storage::strings, 1);
            break;
        case 7: addCount(tensor, Storage::int64s, readRepeated(in, type, 0, end)); break;
        case 8:
            expectWireType(type, LengthDelimited);
            tensor.name = in.text(end);
            break;
        case 9: { // raw_data; a repeated field keeps only the last
            expectWireType(type, LengthDelimited);
            const qint64 dataEnd = in.lengthEnd(end);
            tensor.rawBytes = dataEnd - in.pos();
            in.seek(dataEnd, end);
            break;
        }
        case 10: addCount(tensor, Storage::doubles, readRepeated(in, type, 8, end)); break;
        case 11: addCount(tensor, Storage::uint64s, readRepeated(in, type, 0, end)); break;
        case 13: // external_data
            tensor.external = true;
            in.skip(type, end);
            break;
        case 14: // data_location: 1 = EXTERNAL
            expectWireType(type, Varint);
            tensor.external = tensor.external || in.varint() == 1;
            break;
        default:
            in.skip(type, end);
        }
    }
    in.expectAt(end);
    return tensor;
}

// The declared shape must account for the data exactly, in one place.
void checkTensor(const TensorData &tensor)
{
    const QString name = tensor.name.isEmpty() ? QStringLiteral("(unnamed)") : tensor.name;
    const auto refuse = [&](const QString &why) {
        // Both texts go into one arg() call, so a "%2" inside a tensor's name is not taken for a
        // placeholder. This lambda does not return: the code below relies on that, for instance
        // when it dereferences `element`.
        throw Malformed{QStringLiteral("its tensor \"%1\" %2").arg(name, why)};
    };
    if (tensor.external)
        refuse(QStringLiteral("keeps its data in another file, which Quorvel does not read."));
    const std::optional<ElementType> element = elementType(tensor.dataType);
    if (!element)
        refuse(QStringLiteral("has an unknown element type (%1).").arg(tensor.dataType));
    // Starts at 1, so a tensor without dimensions is a scalar with one value. A dimension of 0
    // makes the product 0, and such a tensor must hold no data.
    quint64 elements = 1;
    for (qint64 dim : tensor.dims) {
        if (dim < 0)
            refuse(QStringLiteral("has a negative dimension."));
        // The builtin catches a product that wraps around 64 bits. The cap of 2^40 also keeps the
        // later multiplication by the element size, at most 16, far from overflowing.
        if (__builtin_mul_overflow(elements, quint64(dim), &elements) || elements > (quint64(1) << 40))
            refuse(QStringLiteral("declares more values than any model file holds."));
    }

    qint64 typedEntries = 0;
    // Starts after Storage::none. Since a count in any field but the declared one is refused,
    // `typedEntries` ends up as the count of the declared field, or 0.
    for (size_t storage = 1; storage < tensor.counts.size(); ++storage) {
        if (tensor.counts[storage] == 0)
            continue;
        if (Storage(storage) != element->storage)
            refuse(QStringLiteral("holds values of another type than it declares."));
        typedEntries = tensor.counts[storage];
    }
    // A missing raw_data field (-1) and an empty one count the same, so an empty one may stand
    // beside typed values.
    const qint64 rawBytes = std::max<qint64>(tensor.rawBytes, 0);
    if (typedEntries > 0 && rawBytes > 0)
        refuse(QStringLiteral("holds its values twice."));
    if (rawBytes > 0 && element->rawBytes == 0)
        refuse(QStringLiteral("holds texts as raw bytes."));

    // For a FLOAT tensor shaped [2, 3], 6 elements want 24 raw bytes or 6 typed entries. A
    // COMPLEX64 tensor of that shape wants 48 raw bytes or 12 float entries, two for each element.
    quint64 held = 0;
    quint64 wanted = 0;
    if (rawBytes > 0) {
        held = quint64(rawBytes);
        wanted = elements * quint64(element->rawBytes);
    } else {
        held = quint64(typedEntries);
        wanted = elements * quint64(element->perElement);
    }
    if (held != wanted) {
        QString shape;
        for (qint64 dim : tensor.dims)
            shape += (shape.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(dim);
        // Typed entries are divided back into elements, so that both numbers in the message count
        // the same thing: 4 floats in a COMPLEX64 tensor are reported as 2 values.
        refuse(QStringLiteral("is shaped [%1] (%2 values) but holds %3.")
                   .arg(shape)
                   .arg(elements)
                   .arg(rawBytes > 0 ? QStringLiteral("%1 bytes").arg(rawBytes)
                                     : QStringLiteral("%1 values").arg(typedEntries / element->perElement)));
    }
}

// SparseTensorProto: values (1) and indices (2) are tensors of their own.
void readSparseTensor(WireReader &in, qint64 end)
{
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        // The argument lengthEnd() is evaluated before readTensor() starts, so the length is
        // already consumed and the reader stands on the tensor's first byte. The other nested
        // reads here use the same pattern.
        if ((field == 1 || field == 2) && type == LengthDelimited)
            checkTensor(readTensor(in, in.lengthEnd(end)));
        else
            in.skip(type, end);
    }
    in.expectAt(end);
}

// TensorShapeProto.Dimension: dim_value (1) or dim_param (2).
qint64 readDimension(WireReader &in, qint64 end)
{
    // Stays -1 when the size is symbolic or not given. OnnxImageNet::load() accepts that for the
    // batch dimension but not for height or width.
    qint64 value = -1;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (field == 1 && type == Varint)
            value = qint64(in.varint());
        else
            in.skip(type, end);
    }
    in.expectAt(end);
    return value;
}

struct ValueInfo {
    QString name;
    // One entry per dimension, in file order; empty for a scalar, for a missing shape and for a
    // type that is not a plain tensor.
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
            // Three messages are unwrapped in place, each loop bounded by its own end. The
            // expectAt() after each loop stops an inner overrun before the outer loop can read on
            // from a wrong position.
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
                    in.expectAt(shapeEnd);
                }
                in.expectAt(tensorEnd);
            }
            in.expectAt(typeEnd);
        } else {
            in.skip(type, end);
        }
    }
    in.expectAt(end);
    return info;
}

// Declared ahead because graphs, nodes and attributes call each other in a circle.
void readGraph(WireReader &in, qint64 end, OnnxModelFile *model, int depth);

// AttributeProto: t (5), g (6), tensors (10), graphs (11), sparse_tensor (22),
// sparse_tensors (23) hold tensors and graphs; the rest are plain values.
void readAttribute(WireReader &in, qint64 end, int depth)
{
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (type != LengthDelimited) {
            in.skip(type, end);
            continue;
        }
        switch (field) {
        case 5:
        case 10:
            checkTensor(readTensor(in, in.lengthEnd(end)));
            break;
        case 6:
        case 11:
            // The null model keeps the inputs and outputs of a nested graph from being taken for
            // those of the model. The depth grows here, so the branches of an If in the main graph
            // are at depth 1.
            readGraph(in, in.lengthEnd(end), nullptr, depth + 1);
            break;
        case 22:
        case 23:
            readSparseTensor(in, in.lengthEnd(end));
            break;
        default:
            in.skip(type, end);
        }
    }
    in.expectAt(end);
}

// NodeProto and FunctionProto: their attributes (field 5 of a node, 11 of a
// function) and a function's nodes (7).
void readNodeHolder(WireReader &in, qint64 end, int attributeField, int nodeField, int depth)
{
    // The nesting comes from the file, so the recursion needs a bound to protect the stack. Depth
    // 32 is still read, 33 is refused.
    if (depth > kMaxNesting)
        throw Malformed{QStringLiteral("its graphs nest too deeply.")};
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (type == LengthDelimited && int(field) == attributeField)
            readAttribute(in, in.lengthEnd(end), depth);
        else if (type == LengthDelimited && int(field) == nodeField)
            readNodeHolder(in, in.lengthEnd(end), 5, 0, depth + 1);
        else
            in.skip(type, end);
    }
    in.expectAt(end);
}

// GraphProto; `model` receives the inputs and outputs of the main graph only.
void readGraph(WireReader &in, qint64 end, OnnxModelFile *model, int depth)
{
    if (depth > kMaxNesting)
        throw Malformed{QStringLiteral("its graphs nest too deeply.")};
    QSet<QString> weights;
    // Kept until the whole graph has been read, because an input may come before the initializer
    // that shows it to be a weight.
    std::vector<ValueInfo> inputs;
    while (in.pos() < end) {
        const auto [field, type] = in.tag();
        if (type != LengthDelimited) {
            in.skip(type, end);
            continue;
        }
        if (field == 1) { // node
            readNodeHolder(in, in.lengthEnd(end), 5, 0, depth);
        } else if (field == 5) { // initializer
            const TensorData tensor = readTensor(in, in.lengthEnd(end));
            checkTensor(tensor);
            weights.insert(tensor.name);
        } else if (field == 15) { // sparse_initializer
            readSparseTensor(in, in.lengthEnd(end));
        } else if (field == 11 && model) { // input
            inputs.push_back(readValueInfo(in, in.lengthEnd(end)));
        } else if (field == 12 && model) { // output
            model->outputNames.append(readValueInfo(in, in.lengthEnd(end)).name);
        } else {
            in.skip(type, end);
        }
    }
    in.expectAt(end);
    if (!model)
        return;
    // Older exporters list the weights among the inputs as well.
    for (const ValueInfo &input : inputs) {
        // The first input that is not a weight is taken: with inputs "w1" and "data" and an
        // initializer "w1", that is "data". Later ones are ignored, and if all are weights the
        // name and shape keep their initial values.
        if (!weights.contains(input.name)) {
            model->inputName = input.name;
            model->inputShape = input.shape;
            break;
        }
    }
}

} // namespace

Expected<OnnxModelFile> OnnxModelFile::read(const QString &path)
{
    if (path.isEmpty())
        return makeError(QStringLiteral("No model file was given."));
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, kMaxFileBytes);
    if (!file)
        return makeError(QStringLiteral("Cannot open the model file: %1").arg(file.error()));
    // `file` owns the open QFile until parse() has returned. Reading from the device lets tensor
    // data in raw_data be passed over by seeking instead of being loaded.
    return parse(**file, path);
}

Expected<OnnxModelFile> OnnxModelFile::parse(const QByteArray &bytes, const QString &name)
{
    // The buffer shares the caller's bytes instead of copying them. `name` is used in error
    // messages only.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer, name);
}

Expected<OnnxModelFile> OnnxModelFile::parse(QIODevice &device, const QString &name)
{
    // An empty file would pass through the loop below without an error and be reported as holding
    // no graph, so it gets its own message.
    if (device.size() == 0)
        return makeError(QStringLiteral("The model file %1 is empty.").arg(name));

    OnnxModelFile model;
    bool hasGraph = false;
    try {
        WireReader in(device);
        // The outermost limit, from which the nested ends are derived. No expectAt() follows this
        // loop, because there are no bytes beyond this end for a varint to run into.
        const qint64 end = device.size();
        while (in.pos() < end) {
            const auto [field, type] = in.tag();
            if (field == 7) { // graph
                expectWireType(type, LengthDelimited);
                readGraph(in, in.lengthEnd(end), &model, 0);
                hasGraph = true;
            } else if (field == 14) { // metadata_props
                expectWireType(type, LengthDelimited);
                const auto [key, value] = readStringEntry(in, in.lengthEnd(end));
                // A repeated key keeps its last value. The map is what
                // ModelDescription::fromMetadata() later reads the class labels from.
                model.metadata.insert(key, value);
            } else if (field == 25 && type == LengthDelimited) { // functions
                readNodeHolder(in, in.lengthEnd(end), 11, 7, 0);
            } else {
                in.skip(type, end);
            }
        }
    } catch (const Malformed &malformed) {
        // A reason names something specific about the model; damaged wire data has none and gets
        // the general message. In both cases the partly filled `model` is dropped.
        if (!malformed.reason.isEmpty())
            return makeError(QStringLiteral("%1: %2").arg(name, malformed.reason));
        return makeError(QStringLiteral("%1 is not a readable ONNX model file.").arg(name));
    }
    // Data can be valid protobuf without being a model: unknown fields are skipped without
    // complaint, so a missing graph is noticed only here.
    if (!hasGraph)
        return makeError(QStringLiteral("%1 is not an ONNX model file: it holds no graph.").arg(name));
    return model;
}

} // namespace quorvel
