#pragma once

#include "guide/GuideLinks.h"

#include <QString>

namespace quorvel::guide {

// What the pages say that depends on this machine and build: the link addresses
// and the folder installed models live in, as the user would type it.
struct GuideEnvironment {
    GuideLinks links;
    QString modelsFolder; // "~/.local/share/Quorvel_Models"

    // The real models folder under the user's data location (XDG_DATA_HOME), the
    // home folder written "~". Nothing is created.
    static QString systemModelsFolder();
};

} // namespace quorvel::guide
