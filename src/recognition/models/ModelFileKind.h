#pragma once

#include <QString>

#include <optional>

namespace quorvel::ModelFileKind {

// Core ML files (".mlmodel", ".mlmodelc", any letter case) come from another
// platform and cannot run here. Returns the error to show for such a path, or
// nothing for any other path.
std::optional<QString> coreMLRefusal(const QString &path);

// True when the path names a strategy model file XGBoost reads by content
// (".json" or ".ubj", any letter case).
bool isXGBoostModelFile(const QString &path);

} // namespace quorvel::ModelFileKind
