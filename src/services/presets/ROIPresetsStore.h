#pragma once

#include "common/Expected.h"
#include "recognition/types/OCRROIConfig.h"
#include "services/presets/ROIProfile.h"

#include <QString>

#include <vector>

namespace quorvel {

// Owns the presets folder: one JSON file per region preset. Confined to the main
// thread; every call is synchronous.
class ROIPresetsStore {
public:
    static constexpr const char *kFolderName = "Quorvel_ROIPresets";
    // A preset file is a few kilobytes; anything far larger is not one of ours.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // The one store, on the user's data folder; created on first use, never released.
    static ROIPresetsStore &shared();

    // A store on an explicit folder (tests, tools).
    explicit ROIPresetsStore(QString folder);

    // The presets folder, created when missing. Empty when the data folder cannot
    // be located.
    QString presetsDirectory() const;

    // Every preset in the folder, sorted by name. Never fails: a file that cannot
    // be read or decoded is skipped, and a folder that cannot be listed gives none.
    // Only the folder's own regular files count: a symbolic link (which could
    // name any file on the machine), a FIFO or a file over kMaxFileSize is skipped.
    std::vector<ROIProfile> loadAll() const;

    // The file a preset of this name is saved to and loaded from. The one place
    // where a user-typed name becomes a path: the name must not be blank, must
    // not start with "." and must not hold "/", "\" or NUL, and the path must lie
    // directly inside the presets folder.
    Expected<QString> presetFilePath(const QString &name) const;

    // Writes the configuration under `name` with a new id, atomically, replacing
    // a preset file of the same name. Returns the preset as written.
    Expected<ROIProfile> save(const QString &name, const OCRROIConfig &config) const;
    // Reads one preset by name.
    Expected<ROIProfile> load(const QString &name) const;
    // Reads a listed preset again from the file it was listed from.
    Expected<ROIProfile> reload(const ROIProfile &listed) const;

private:
    ROIPresetsStore() = default;
    Expected<ROIProfile> readFile(const QString &path) const;
    // Empty for the shared store, which follows the user's data folder.
    QString m_folder;
};

} // namespace quorvel
