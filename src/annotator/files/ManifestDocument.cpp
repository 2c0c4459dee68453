#include "annotator/files/ManifestDocument.h"

#include "annotator/files/FlexibleDate.h"
#include "common/PlainFolder.h"
#include "common/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

// Copies into `out` the keys of `source` that `known` lacks (the type did not
// read them), descending into the keys and array positions both share.
void restoreUnknownKeys(Json::Value &out, const Json::Value &source, const Json::Value &known)
{
    if (source.is_object() && out.is_object() && known.is_object()) {
        for (auto it = source.begin(); it != source.end(); ++it) {
            const auto knownIt = known.find(it.key());
            if (knownIt == known.end()) {
                if (!out.contains(it.key()))
                    out[it.key()] = it.value();
                continue;
            }
            if (auto outIt = out.find(it.key()); outIt != out.end())
                restoreUnknownKeys(*outIt, it.value(), *knownIt);
        }
        return;
    }
    if (source.is_array() && out.is_array() && known.is_array()) {
        const std::size_t shared = std::min({source.size(), out.size(), known.size()});
        for (std::size_t i = 0; i < shared; ++i)
            restoreUnknownKeys(out[i], source[i], known[i]);
    }
}

} // namespace

Expected<ManifestDocument> ManifestDocument::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return makeError(QStringLiteral("%1 does not exist").arg(path));
    if (!info.isFile())
        return makeError(QStringLiteral("%1 is not a regular file").arg(path));
    if (info.size() > kMaxBytes)
        return makeError(QStringLiteral("%1 is larger than %2 MiB").arg(path).arg(kMaxBytes / (1024 * 1024)));
    // Checked again on what is read: the file may have been swapped (for a FIFO,
    // say) or have grown since it was looked at.
    // A manifest that is a link is not the dataset's own: reading it would show
    // another file, and saving it would rewrite that file.
    Expected<QByteArray> bytes = RegularFile::read(path, kMaxBytes, RegularFile::Links::refuse);
    if (!bytes)
        return makeError(bytes.error());
    Expected<Json::Value> document = Json::parse(*bytes);
    if (!document)
        return makeError(QStringLiteral("%1: %2").arg(path, document.error()));
    Expected<ManifestDocument> decoded = decode(*document);
    if (!decoded)
        return makeError(QStringLiteral("%1: %2").arg(path, decoded.error()));
    return decoded;
}

Expected<ManifestDocument> ManifestDocument::decode(const Json::Value &document)
{
    return Json::attempt([&] {
        auto source = std::make_shared<Source>();
        source->document = document;
        Json::expectObject(source->document);
        // The type reads ISO text only; the stored form may be any the date rule accepts.
        if (const Json::Value *timestamp = Json::optional(source->document, "timestamp")) {
            try {
                source->document["timestamp"] = Json::date(decodeFlexibleDate(*timestamp));
            } catch (JsonError &error) {
                error.prependKey("timestamp");
                throw;
            }
        }
        ManifestDocument decoded;
        decoded.manifest = DatasetManifest::fromJson(source->document);
        source->known = decoded.manifest.toJson();
        decoded.m_source = std::move(source);
        return decoded;
    });
}

Json::Value ManifestDocument::toJson() const
{
    Json::Value out = manifest.toJson();
    if (m_source)
        restoreUnknownKeys(out, m_source->document, m_source->known);
    return out;
}

Expected<void> ManifestDocument::write(const QString &path) const
{
    Expected<Json::Value> document = Json::attempt([&] { return toJson(); });
    if (!document)
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, document.error()));
    // What read could not take back is not written: the file would be lost to
    // every later load.
    Expected<QByteArray> text = Json::serialize(*document, kMaxBytes);
    if (!text)
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, text.error()));
    // Renamed over the name, so a link put there is replaced, never written through.
    const QFileInfo file(path);
    return PlainFolder(file.absolutePath()).writeFile(file.fileName(), *text);
}

} // namespace quorvel
