#pragma once

#include "common/Expected.h"

#include <QString>

namespace quorvel::FileTree {

// Removes what is at `path`: a file, a symbolic link or a whole folder. A
// symbolic link is unlinked itself, wherever it points and wherever it lies in
// the tree, so nothing outside `path` is ever deleted (QDir::removeRecursively
// and QTemporaryDir empty the folder a link at `path` points to). Nothing at
// `path` counts as removed.
Expected<void> remove(const QString &path);

} // namespace quorvel::FileTree
