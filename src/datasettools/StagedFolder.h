#pragma once

#include "common/Expected.h"

#include <QString>

#include <optional>

namespace quorvel {

// A new output folder (an exported or merged dataset) built beside the place
// it goes and moved there whole once it is complete. A dataset is never added
// to: the place must be free (nothing there, or an empty folder), so one crop
// cannot end up twice, or in both splits, because an earlier output was
// already there. A run that fails or is stopped leaves nothing behind: the
// build folder is removed, and it is the tool's own, made with a fresh name.
class StagedFolder {
public:
    // Why `destination` cannot take a new output, or nothing when it is free.
    // `shownName` names it in the text.
    static std::optional<QString> occupied(const QString &destination, const QString &shownName);

    // Makes a hidden build folder beside `destination` (in the same folder, so
    // the final move is a rename), after checking that the destination is free.
    static Expected<StagedFolder> beside(const QString &destination, const QString &shownName);

    StagedFolder(StagedFolder &&other) noexcept;
    StagedFolder &operator=(StagedFolder &&) = delete;
    StagedFolder(const StagedFolder &) = delete;
    ~StagedFolder();

    // Where to build.
    const QString &path() const { return m_path; }
    // Moves the built folder to its destination in one step; fails (and the
    // build folder goes) when the destination was taken meanwhile.
    Expected<void> publish();

private:
    StagedFolder(QString path, QString destination, QString shownName);

    QString m_path;
    QString m_destination;
    QString m_shownName;
};

} // namespace quorvel
