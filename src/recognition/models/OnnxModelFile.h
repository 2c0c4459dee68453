#pragma once

#include "common/Expected.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel {

// The parts of an ONNX model file that the image models need besides the
// network itself: the author's metadata, the image input and the output names.
// The file is read as protobuf wire data field by field, skipping the weights
// with seeks, so describing a large model reads only a few kilobytes and the
// recognition library needs no ONNX or protobuf library.
struct OnnxModelFile {
    QMap<QString, QString> metadata;   // metadata_props, key → value
    QString inputName;                 // the first graph input that is not a weight
    std::vector<qint64> inputShape;    // its dimensions; -1 for a named (free) dimension
    QStringList outputNames;           // graph outputs, in order

    static Expected<OnnxModelFile> read(const QString &path);
};

} // namespace quorvel
