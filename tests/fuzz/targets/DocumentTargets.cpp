// Files Quorvel reads from disk: manifests, presets, region layouts and the
// descriptions model files carry.
#include "FuzzTargets.h"

#include "annotator/files/ManifestDocument.h"
#include "common/Json.h"
#include "datasettools/CreateMLAnnotationFile.h"
#include "recognition/models/ModelDescription.h"
#include "recognition/types/DatasetManifest.h"
#include "recognition/types/OCRROIConfig.h"
#include "services/presets/ROIProfile.h"

namespace quorvel::fuzz {

namespace {

// Copies the input, so the decoders hold their own bytes and not a view of the caller's buffer.
// The length is passed along, so NUL bytes stay in, and modelDescription splits on them.
QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace

// Puts one parsed document through two separate readers. A refusal by the first does not end the
// run, so the second still sees documents that the first turns down.
int manifest(const std::uint8_t *data, std::size_t size)
{
    const Expected<Json::Value> document = Json::parse(bytesOf(data, size));
    if (!document)
        return 0;
    const Expected<DatasetManifest> decoded = Json::attempt([&] { return DatasetManifest::fromJson(*document); });
    // Writing back happens only after a successful read, so the serializer meets just the values
    // that the reader let through.
    if (decoded)
        Json::attempt([&] { return Json::serialize(decoded->toJson()); });
    // The Annotator's reading: flexible dates, and unknown keys kept on rewrite.
    const Expected<ManifestDocument> opened = ManifestDocument::decode(*document);
    if (opened)
        Json::attempt([&] { return Json::serialize(opened->toJson()); });
    return 0;
}

int createMLAnnotations(const std::uint8_t *data, std::size_t size)
{
    const Expected<Json::Value> document = Json::parse(bytesOf(data, size));
    if (!document)
        return 0;
    const Expected<std::vector<CreateMLAnnotationFile::Entry>> decoded =
        Json::attempt([&] { return CreateMLAnnotationFile::fromJson(*document); });
    if (decoded)
        Json::attempt([&] { return Json::serialize(CreateMLAnnotationFile::toJson(*decoded)); });
    return 0;
}

// Hands over the raw bytes, since ROIProfile::decode takes text and not a parsed document as the
// other readers here do.
int preset(const std::uint8_t *data, std::size_t size)
{
    const Expected<ROIProfile> decoded = ROIProfile::decode(bytesOf(data, size));
    if (decoded)
        decoded->encode();
    return 0;
}

int regionConfig(const std::uint8_t *data, std::size_t size)
{
    const Expected<Json::Value> document = Json::parse(bytesOf(data, size));
    if (!document)
        return 0;
    const Expected<OCRROIConfig> decoded = Json::attempt([&] { return OCRROIConfig::fromJson(*document); });
    if (decoded)
        Json::attempt([&] { return Json::serialize(decoded->toJson()); });
    return 0;
}

int modelDescription(const std::uint8_t *data, std::size_t size)
{
    // key NUL value NUL key NUL value …
    const QList<QByteArray> parts = bytesOf(data, size).split('\0');
    QMap<QString, QString> metadata;
    // Takes the parts two at a time; the bound leaves out a last part without a partner. "a NUL b
    // NUL c" gives the one entry a = b, and an empty input gives none. When a key repeats, its
    // later value wins.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        metadata.insert(QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1]));
    const ModelDescription description = ModelDescription::fromMetadata(metadata);
    ModelDescription::textClassLabels(metadata);
    // Goes one step past both ends: two labels give the indexes -1, 0, 1 and 2, and no labels give
    // -1 and 0.
    for (qsizetype index = -1; index <= description.labels.size(); ++index)
        ModelDescription::className(description.labels, index);
    return 0;
}

} // namespace quorvel::fuzz
