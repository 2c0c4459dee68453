#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// What a model file says about itself: its class labels and version, read from
// the same text entries in every model kind (ONNX metadata_props, XGBoost
// booster attributes). docs/models.md lists the keys for model authors.
struct ModelDescription {
    QStringList labels;
    std::optional<QString> version;

    // Labels come from "classLabels" (a JSON array of texts, or of numbers
    // written as decimal text; a mixed or malformed array gives none). Only when
    // that yields none are the author's own entries read: "classes" (a JSON array
    // of texts, or one comma-separated text), then "labels" (a JSON array of
    // texts), and their "version" then wins over "versionString". A model whose
    // "classLabels" are readable takes its version from "versionString" alone.
    static ModelDescription fromMetadata(const QMap<QString, QString> &metadata);

    // "classLabels" when it is a JSON array of texts; nothing otherwise.
    static std::optional<QStringList> textClassLabels(const QMap<QString, QString> &metadata);

    // The name of class `index`: that entry of `labels`, else the index as decimal text.
    static QString className(const QStringList &labels, qsizetype index);

    friend bool operator==(const ModelDescription &, const ModelDescription &) = default;
};

} // namespace quorvel
