#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace quorvel {

// The parts of an ONNX model file that the image models need besides the
// network itself: the author's metadata, the image input and the output names.
// The file is read as protobuf wire data field by field, skipping bulk data
// with seeks, so describing a large model reads little of it and the
// recognition library needs no ONNX or protobuf library.
//
// Reading also checks every tensor the file holds (graph weights, sparse
// weights, constants in node attributes, in subgraphs and functions): its
// declared shape must match the data it carries, in exactly one place, and the
// data must lie in the file itself. OpenCV sizes each tensor by its shape and
// copies that much from the data, so a shape larger than the data would have
// it read past its buffer.
struct OnnxModelFile {
    // Card models are megabytes; a file past this is not one.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    QMap<QString, QString> metadata;   // metadata_props, key → value
    QString inputName;                 // the first graph input that is not a weight
    std::vector<qint64> inputShape;    // its dimensions; -1 for a named (free) dimension
    QStringList outputNames;           // graph outputs, in order

    // A regular file of at most kMaxFileBytes.
    static Expected<OnnxModelFile> read(const QString &path);
    // The same from the file's bytes; `name` is what errors call the file.
    static Expected<OnnxModelFile> parse(const QByteArray &bytes, const QString &name);
    static Expected<OnnxModelFile> parse(QIODevice &device, const QString &name);
};

} // namespace quorvel
