#pragma once

#include "common/Expected.h"
#include "common/Json.h"
#include "common/PlainFolder.h"

#include <QString>

#include <vector>

namespace quorvel {

// A Create ML object-detection annotation file: a JSON array with one entry
// per image of the dataset root (the parent of the "annotations" folder the
// file lies in), each listing the labelled boxes drawn on that image in pixels.
// The Converter writes these files and the Combiner merges them.
struct CreateMLAnnotationFile {
    // A box: its centre and size in pixels of the image, y growing downward.
    struct Coordinates {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        bool isFinite() const;
        friend bool operator==(const Coordinates &, const Coordinates &) = default;
    };
    struct Annotation {
        QString label;
        Coordinates coordinates;
        friend bool operator==(const Annotation &, const Annotation &) = default;
    };
    struct Entry {
        QString image; // a bare file name
        std::vector<Annotation> annotations;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // Every key is required with its JSON type; unknown keys are ignored. Throws
    // JsonError naming the offending key.
    static std::vector<Entry> fromJson(const Json::Value &document);
    // Throws JsonError for a coordinate that is not finite.
    static Json::Value toJson(const std::vector<Entry> &entries);

    // A plain file of at most DatasetFiles::kMaxJsonBytes beneath the folder,
    // reached without a link.
    static Expected<std::vector<Entry>> read(const PlainFolder &folder, const QString &path);
    // The file at the path, only its last part checked for a link.
    static Expected<std::vector<Entry>> read(const QString &path);
    // Pretty-printed with sorted keys, written atomically beneath the folder;
    // refused when read could not take the file back (over the size cap).
    static Expected<void> write(const PlainFolder &folder, const QString &path, const std::vector<Entry> &entries);
};

} // namespace quorvel
