#include "recognition/models/ModelDescription.h"

#include "common/Json.h"
#include "common/Numbers.h"

#include <nlohmann/json.hpp>

namespace quorvel {

namespace {

using nlohmann::json;

std::optional<json> parseJson(const QString &text)
{
    Expected<json> value = Json::parse(text.toUtf8());
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

// A JSON array whose elements are all texts, in order.
std::optional<QStringList> textArray(const json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList out;
    for (const json &element : value) {
        if (!element.is_string())
            return std::nullopt;
        out.append(QString::fromStdString(element.get<std::string>()));
    }
    return out;
}

// A JSON array whose elements are all numbers, each as its decimal text.
std::optional<QStringList> numberArray(const json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList out;
    for (const json &element : value) {
        if (element.is_number_integer())
            out.append(QString::number(element.get<qint64>()));
        else if (element.is_number_unsigned())
            out.append(QString::number(element.get<quint64>()));
        else if (element.is_number_float())
            out.append(Numbers::formatShortest(element.get<double>()));
        else
            return std::nullopt;
    }
    return out;
}

std::optional<QString> entry(const QMap<QString, QString> &metadata, const char *key)
{
    const auto it = metadata.constFind(QLatin1String(key));
    if (it == metadata.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QStringList> classLabels(const QMap<QString, QString> &metadata)
{
    const std::optional<QString> text = entry(metadata, "classLabels");
    if (!text)
        return std::nullopt;
    const std::optional<json> value = parseJson(*text);
    if (!value)
        return std::nullopt;
    if (std::optional<QStringList> texts = textArray(*value))
        return texts;
    return numberArray(*value);
}

// "classes" as one text: split at every comma, empty pieces dropped, each piece
// trimmed of spaces and tabs only. A piece that only the trimming empties stays
// as an empty label, so the labels keep their places.
QStringList splitClasses(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
        while (begin < end && blank(piece[begin]))
            ++begin;
        while (end > begin && blank(piece[end - 1]))
            --end;
        out.append(piece.mid(begin, end - begin));
    }
    return out;
}

} // namespace

ModelDescription ModelDescription::fromMetadata(const QMap<QString, QString> &metadata)
{
    ModelDescription description;
    std::optional<QString> authorVersion;

    if (std::optional<QStringList> labels = classLabels(metadata); labels && !labels->isEmpty()) {
        description.labels = *labels;
    } else {
        // The first of these that has the right form gives the labels, even an empty list.
        bool found = false;
        if (const std::optional<QString> classes = entry(metadata, "classes")) {
            const std::optional<json> value = parseJson(*classes);
            if (value && value->is_array()) {
                // A JSON array counts only when it holds texts; it is never split as text.
                if (std::optional<QStringList> texts = textArray(*value)) {
                    description.labels = *texts;
                    found = true;
                }
            } else {
                description.labels = splitClasses(*classes);
                found = true;
            }
        }
        if (!found) {
            if (const std::optional<QString> labels = entry(metadata, "labels")) {
                if (const std::optional<json> value = parseJson(*labels))
                    if (std::optional<QStringList> texts = textArray(*value))
                        description.labels = *texts;
            }
        }
        authorVersion = entry(metadata, "version");
    }

    description.version = authorVersion ? authorVersion : entry(metadata, "versionString");
    return description;
}

std::optional<QStringList> ModelDescription::textClassLabels(const QMap<QString, QString> &metadata)
{
    const std::optional<QString> text = entry(metadata, "classLabels");
    if (!text)
        return std::nullopt;
    const std::optional<json> value = parseJson(*text);
    return value ? textArray(*value) : std::nullopt;
}

QString ModelDescription::className(const QStringList &labels, qsizetype index)
{
    if (index >= 0 && index < labels.size())
        return labels.at(index);
    return QString::number(index);
}

} // namespace quorvel
