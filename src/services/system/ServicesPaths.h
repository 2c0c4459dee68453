#pragma once

#include <QString>

namespace quorvel::ServicesPaths {

// The folder under the user's data location that holds one kind of file
// ("Quorvel_Dataset", "Quorvel_Models", "Quorvel_ROIPresets"); created with its
// parents on first use. Empty when the data location cannot be found or made.
QString dataFolder(const QString &name);

} // namespace quorvel::ServicesPaths
