/*
 * Converts a snapshot manifest to and from JSON and stores it as a file. Each nested type has a
 * pair of helpers, one writing and one reading, which must agree on their key strings; toJson and
 * fromJson assemble the whole from them. Those conversions report trouble by throwing, and read
 * and write turn that into an Expected error at the file boundary, so callers of these two handle
 * a result rather than a JsonError.
 */
#include "recognition/types/DatasetManifest.h"

namespace quorvel {

namespace {

using namespace ManifestLists;

Json::Value sizeToJson(const DatasetManifest::Size &size)
{
    Json::Value object = Json::Value::object();
    object["width"] = size.width;
    object["height"] = size.height;
    return object;
}

std::vector<OCRToken> tokensFromJson(const Json::Value &array)
{
    // The limit applies to each list on its own: the table and 32 players may together hold 33 ×
    // 4096 = 135,168 tokens. For a manifest read from disk, kMaxFileBytes bounds the total as
    // well.
    return Json::list(array, DatasetManifest::kMaxTokens, "tokens", OCRToken::fromJson);
}

DatasetManifest::Size sizeFromJson(const Json::Value &value)
{
    return DatasetManifest::Size{Json::field(value, "width", Json::readInteger),
                                 Json::field(value, "height", Json::readInteger)};
}

Json::Value tableToJson(const DatasetManifest::Table &table)
{
    Json::Value object = Json::Value::object();
    Json::put(object, "tokens", [&] { return OCRToken::listToJson(table.tokens); });
    Json::putOptional(object, "pot", table.pot);
    Json::putOptional(object, "blinds", table.blinds);
    // Only an absent list leaves the key out; a list that is present but empty is still written,
    // so the two stay distinct.
    if (table.boardCardsRects)
        Json::put(object, "boardCardsRects", [&] { return rects(*table.boardCardsRects); });
    if (table.potRect)
        Json::put(object, "potRect", [&] { return table.potRect->toJson(); });
    putOptionalStrings(object, "boardCardsLabels", table.boardCardsLabels);
    putOptionalStrings(object, "boardCardsCrops", table.boardCardsCrops);
    putOptionalStrings(object, "boardCardsHashes", table.boardCardsHashes);
    putOptionalStrings(object, "boardCardsSuggested", table.boardCardsSuggested);
    return object;
}

DatasetManifest::Table tableFromJson(const Json::Value &value)
{
    // Only "tokens" is required here. A table whose pot, blinds or card lists were not recorded
    // still decodes, with those members left unset.
    DatasetManifest::Table table;
    table.tokens = Json::field(value, "tokens", tokensFromJson);
    table.pot = Json::optionalField(value, "pot", Json::readString);
    table.blinds = Json::optionalField(value, "blinds", Json::readString);
    table.boardCardsRects = Json::optionalField(value, "boardCardsRects", rectsFromJson);
    table.potRect = Json::optionalField(value, "potRect", Rect::fromJson);
    // The four card lists are decoded independently and their lengths are not compared here, so
    // code that pairs their entries by position has to check the bounds of each.
    table.boardCardsLabels = Json::optionalField(value, "boardCardsLabels", cardEntriesFromJson);
    table.boardCardsCrops = Json::optionalField(value, "boardCardsCrops", cardEntriesFromJson);
    table.boardCardsHashes = Json::optionalField(value, "boardCardsHashes", cardEntriesFromJson);
    table.boardCardsSuggested = Json::optionalField(value, "boardCardsSuggested", cardEntriesFromJson);
    return table;
}

Json::Value playerToJson(const DatasetManifest::Player &player)
{
    Json::Value object = Json::Value::object();
    object["index"] = player.index;
    Json::put(object, "area", [&] { return player.area.toJson(); });
    Json::put(object, "tokens", [&] { return OCRToken::listToJson(player.tokens); });
    Json::put(object, "hypothesis", [&] { return player.hypothesis.toJson(); });
    return object;
}

DatasetManifest::Player playerFromJson(const Json::Value &value)
{
    DatasetManifest::Player player;
    // The index comes from the file, not from the player's position in the list, so reordering the
    // entries does not renumber them.
    player.index = Json::field(value, "index", Json::readInteger);
    player.area = Json::field(value, "area", Rect::fromJson);
    player.tokens = Json::field(value, "tokens", tokensFromJson);
    player.hypothesis = Json::field(value, "hypothesis", PlayerHypothesis::fromJson);
    return player;
}

Json::Value slotToJson(const DatasetManifest::Meta::Slot &slot)
{
    Json::Value object = Json::Value::object();
    Json::putOptional(object, "source", slot.source);
    Json::putOptional(object, "modelName", slot.modelName);
    Json::putOptional(object, "modelVersion", slot.modelVersion);
    Json::putOptional(object, "modelHash", slot.modelHash);
    return object;
}

DatasetManifest::Meta::Slot slotFromJson(const Json::Value &value)
{
    DatasetManifest::Meta::Slot slot;
    slot.source = Json::optionalField(value, "source", Json::readString);
    slot.modelName = Json::optionalField(value, "modelName", Json::readString);
    slot.modelVersion = Json::optionalField(value, "modelVersion", Json::readString);
    slot.modelHash = Json::optionalField(value, "modelHash", Json::readString);
    return slot;
}

Json::Value metaToJson(const DatasetManifest::Meta &meta)
{
    Json::Value object = Json::Value::object();
    // A slot that is set but has no fields filled in still gets its key, which keeps it apart from
    // a slot that was never recorded.
    if (meta.board)
        object["board"] = slotToJson(*meta.board);
    if (meta.player)
        object["player"] = slotToJson(*meta.player);
    if (meta.classifier)
        object["classifier"] = slotToJson(*meta.classifier);
    return object;
}

DatasetManifest::Meta metaFromJson(const Json::Value &value)
{
    DatasetManifest::Meta meta;
    meta.board = Json::optionalField(value, "board", slotFromJson);
    meta.player = Json::optionalField(value, "player", slotFromJson);
    meta.classifier = Json::optionalField(value, "classifier", slotFromJson);
    return meta;
}

} // namespace

Json::Value DatasetManifest::toJson() const
{
    Json::Value object = Json::Value::object();
    if (version)
        object["version"] = *version;
    // Values whose conversion may throw are built in a lambda, so that the conversion runs inside
    // Json::put, where the key is at hand for the error. The frame size holds only integers and is
    // assigned directly.
    Json::put(object, "timestamp", [&] { return Json::date(timestamp); });
    object["frameSize"] = sizeToJson(frameSize);
    Json::putOptional(object, "presetName", presetName);
    Json::put(object, "roi", [&] { return roi.toJson(); });
    Json::put(object, "table", [&] { return tableToJson(table); });
    // No limit is applied on the way out, so whoever fills a manifest must keep to kMaxPlayers and
    // kMaxTokens for fromJson to accept it again.
    Json::put(object, "players", [&] { return Json::array(players, playerToJson); });
    if (meta)
        object["meta"] = metaToJson(*meta);
    return object;
}

DatasetManifest DatasetManifest::fromJson(const Json::Value &value)
{
    DatasetManifest manifest;
    // A missing version stays unset instead of getting a default, so writing the manifest back
    // does not invent one.
    manifest.version = Json::optionalField(value, "version", Json::readInteger);
    manifest.timestamp = Json::field(value, "timestamp", Json::readDate);
    manifest.frameSize = Json::field(value, "frameSize", sizeFromJson);
    manifest.presetName = Json::optionalField(value, "presetName", Json::readString);
    manifest.roi = Json::field(value, "roi", OCRROIConfig::fromJson);
    manifest.table = Json::field(value, "table", tableFromJson);
    // The key must be present even when there are no players. A 33rd entry makes the whole
    // manifest fail, rather than being dropped.
    manifest.players = Json::field(value, "players", [](const Json::Value &array) {
        return Json::list(array, kMaxPlayers, "players", playerFromJson);
    });
    manifest.meta = Json::optionalField(value, "meta", metaFromJson);
    return manifest;
}

Expected<DatasetManifest> DatasetManifest::read(const QString &path)
{
    Expected<Json::Value> document = Json::readFile(path, kMaxFileBytes);
    if (!document)
        return makeError(document.error());
    Expected<DatasetManifest> manifest = Json::attempt([&] { return fromJson(*document); });
    // A decoding error does not know which file it came from, so the path is put in front. Passing
    // both texts to one arg() call keeps a "%2" inside the path from being replaced.
    if (!manifest)
        return makeError(QStringLiteral("%1: %2").arg(path, manifest.error()));
    return manifest;
}

Expected<void> DatasetManifest::write(const QString &path) const
{
    // The whole document is built in memory first, so a value that cannot be written returns here
    // before Json::writeFile is reached.
    Expected<Json::Value> document = Json::attempt([&] { return toJson(); });
    if (!document)
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, document.error()));
    return Json::writeFile(path, *document);
}

} // namespace quorvel
