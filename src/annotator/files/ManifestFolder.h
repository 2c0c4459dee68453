#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The names of a dataset folder as the dataset writer lays it out: one
// "manifest_<stamp>.json" per snapshot beside "board_<stamp>.png" and
// "player<n>_<stamp>.png", card crops under "CardsCrops/". Pure name rules
// except where a function says it looks at the disk.
namespace ManifestFolder {

// The folder's own manifest files (no subfolders), as absolute paths sorted by
// file name: names starting with "manifest_" whose extension (after the last
// dot) is exactly "json". Only the names are read, each keyed once for the
// sort, so a folder of 20,000 snapshots costs little more than reading it; an
// entry is not looked at, so one that is no file is listed too and fails to
// load by name. A name that is no UTF-8 is left out. A folder that cannot be
// listed gives an empty list. Looks at the disk.
QStringList listManifests(const QString &folder);
// Whether a file name belongs in that list.
bool isManifestFileName(const QString &fileName);
// Ascending file-name order: Unicode scalar values after canonical composition
// (byte order for ASCII names).
bool fileNameLess(const QString &a, const QString &b);
// A key whose byte order is that order, made once a name so that sorting many
// names converts none of them again: the composed name in UTF-8, whose byte
// order is the order of its scalar values.
QByteArray fileNameSortKey(const QString &fileName);

// The snapshot stamp of a manifest path: its file name with every "manifest_"
// and then every ".json" removed ("manifest_12-30-05.json" → "12-30-05").
// Empty for an empty path.
QString stamp(const QString &manifestPath);
// "board_" + stamp + ".png" in the folder.
QString boardImagePath(const QString &folder, const QString &stamp);
// "player" + number + "_" + stamp + ".png" in the folder.
QString playerImagePath(const QString &folder, qint64 playerNumber, const QString &stamp);

// Where a card crop path stored in a manifest points inside the dataset folder:
// the folder with the relative path appended. None without a folder, for a
// missing or empty path, and for any path that could lead out of the folder:
// absolute paths and any ".." segment. Pure: the file may not exist.
std::optional<QString> cropPath(const std::optional<QString> &folder, const std::optional<QString> &storedPath);

// The crop file to open for a stored path, or none: cropPath, then the file
// must be a regular file reached from the folder without a symbolic link on the
// way (neither a linked folder nor a linked file). Looks at the disk; read it
// through PlainFolder, which checks the same again as it opens.
std::optional<QString> openableCropFile(const std::optional<QString> &folder,
                                        const std::optional<QString> &storedPath);

} // namespace ManifestFolder

} // namespace quorvel
