/*
 * Converts annotation entries to and from JSON and moves that JSON through a PlainFolder. Reading
 * runs from the file's bytes through Json::parse to fromJson; writing runs from toJson through
 * Json::serialize to PlainFolder::writeFile. The two converters throw on bad data, and read and
 * write call them inside Json::attempt, so their callers get an Expected instead.
 */
#include "datasettools/CreateMLAnnotationFile.h"

#include "datasettools/DatasetFiles.h"

#include <QFileInfo>

#include <cmath>

namespace quorvel {

// One NaN or infinity among the four is enough to fail. Sign and size are not judged: a width of
// -5 is finite.
bool CreateMLAnnotationFile::Coordinates::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

std::vector<CreateMLAnnotationFile::Entry> CreateMLAnnotationFile::fromJson(const Json::Value &document)
{
    return Json::list(document, [](const Json::Value &entry) {
        // Checked before the keys are looked up, so that Json::field is handed an object.
        Json::expectObject(entry);
        Entry out;
        out.image = Json::field(entry, "image", Json::readString);
        out.annotations = Json::field(entry, "annotations", [](const Json::Value &list) {
            return Json::list(list, [](const Json::Value &annotation) {
                Json::expectObject(annotation);
                Annotation box;
                box.label = Json::field(annotation, "label", Json::readString);
                box.coordinates = Json::field(annotation, "coordinates", [](const Json::Value &c) {
                    Json::expectObject(c);
                    // The values fill the struct by position, so their order must match the
                    // declaration of Coordinates. Braces also evaluate from left to right: when
                    // both x and width are bad, x is the one that throws.
                    return Coordinates{Json::field(c, "x", Json::readDouble), Json::field(c, "y", Json::readDouble),
                                       Json::field(c, "width", Json::readDouble),
                                       Json::field(c, "height", Json::readDouble)};
                });
                return box;
            });
        });
        return out;
    });
}

// An entry for "a.png" with one box "cat" centred at 50, 40 and sized 20 by 10 becomes an object
// with "image" and "annotations", whose single element holds "label" and a "coordinates" object
// with x 50, y 40, width 20 and height 10.
Json::Value CreateMLAnnotationFile::toJson(const std::vector<Entry> &entries)
{
    return Json::array(entries, [](const Entry &entry) {
        Json::Value out = Json::Value::object();
        out["image"] = Json::string(entry.image);
        Json::put(out, "annotations", [&] {
            return Json::array(entry.annotations, [](const Annotation &box) {
                Json::Value annotation = Json::Value::object();
                annotation["label"] = Json::string(box.label);
                Json::put(annotation, "coordinates", [&] {
                    Json::Value c = Json::Value::object();
                    Json::put(c, "x", [&] { return Json::number(box.coordinates.x); });
                    Json::put(c, "y", [&] { return Json::number(box.coordinates.y); });
                    Json::put(c, "width", [&] { return Json::number(box.coordinates.width); });
                    Json::put(c, "height", [&] { return Json::number(box.coordinates.height); });
                    return c;
                });
                return annotation;
            });
        });
        return out;
    });
}

Expected<std::vector<CreateMLAnnotationFile::Entry>> CreateMLAnnotationFile::read(const PlainFolder &folder,
                                                                                 const QString &relative)
{
    const QString path = folder.filePath(relative);
    Expected<QByteArray> bytes = folder.readFile(relative, DatasetFiles::kMaxJsonBytes);
    if (!bytes)
        return makeError(bytes.error());
    Expected<Json::Value> document = Json::parse(*bytes);
    // Errors from parsing and conversion speak of the JSON alone, so the path is put in front
    // here; an error from readFile is passed on as it is.
    if (!document)
        return makeError(QStringLiteral("%1: %2").arg(path, document.error()));
    Expected<std::vector<Entry>> entries = Json::attempt([&] { return fromJson(*document); });
    if (!entries)
        return makeError(QStringLiteral("%1: %2").arg(path, entries.error()));
    return entries;
}

Expected<std::vector<CreateMLAnnotationFile::Entry>> CreateMLAnnotationFile::read(const QString &path)
{
    // For "/data/set/annotations/a.json" the folder is "/data/set/annotations" and the name
    // "a.json". PlainFolder takes its root as chosen, so links among the parents are followed.
    const QFileInfo file(path);
    return read(PlainFolder(file.absolutePath()), file.fileName());
}

Expected<void> CreateMLAnnotationFile::write(const PlainFolder &folder, const QString &path,
                                             const std::vector<Entry> &entries)
{
    // Conversion and serialization both finish before the folder is touched, so a failure in
    // either leaves an existing file as it was.
    Expected<Json::Value> document = Json::attempt([&] { return toJson(entries); });
    if (!document)
        return makeError(document.error());
    Expected<QByteArray> text = Json::serialize(*document, DatasetFiles::kMaxJsonBytes);
    if (!text)
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(folder.filePath(path), text.error()));
    return folder.writeFile(path, *text);
}

} // namespace quorvel
