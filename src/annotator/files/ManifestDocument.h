#pragma once

#include "common/Expected.h"
#include "common/Json.h"
#include "recognition/types/DatasetManifest.h"

#include <QString>

#include <memory>

namespace quorvel {

// A manifest file as the Annotator and the batch tools read and rewrite it: the
// typed DatasetManifest to edit, plus the document it was read from, so that a
// rewrite puts back every key the type does not know (a newer writer's fields,
// a user's notes) instead of dropping it. What the dataset writer writes is
// untouched: it writes a DatasetManifest directly.
//
// Read: regular files only (never a link), at most kMaxBytes, nested at most
// Json::kMaxDepth deep, dates by decodeFlexibleDate.
// Write: pretty-printed, sorted keys, ISO 8601 dates in UTC with whole seconds,
// atomically (the file holds either its old or its new content), replacing a
// link at the path rather than writing through it; a document that would print
// past kMaxBytes is refused, so a save never leaves a file that cannot be read.
class ManifestDocument {
public:
    static constexpr qint64 kMaxBytes = 16LL * 1024 * 1024;

    // The manifest to edit; a copy of the document may take another value
    // (the source keys are shared, never copied).
    DatasetManifest manifest;

    static Expected<ManifestDocument> read(const QString &path);
    static Expected<ManifestDocument> decode(const Json::Value &document);

    // The manifest's JSON with the unknown keys of the source put back where
    // they were: keys the type does not read, at any depth, are copied unless
    // the manifest now writes that key itself. Keys the type reads follow the
    // manifest, so a value it removed stays removed. Throws JsonError like
    // DatasetManifest::toJson.
    Json::Value toJson() const;
    Expected<void> write(const QString &path) const;

private:
    struct Source {
        Json::Value document; // as read (the date in its stored form replaced by ISO text)
        Json::Value known;    // what the type makes of it: the document less its unknown keys
    };
    std::shared_ptr<const Source> m_source;
};

} // namespace quorvel
