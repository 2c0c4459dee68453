// install_model: puts a model file into a slot of a models folder through the
// app's own model slots (ModelsManager::installModel: the checker process, the
// staged copy, the swap), as the Session screen's install button does.
//
//     install_model MODELS_DIR PlayerDetector|BoardDetector|Classifier|Strategy FILE
//
// Prints the installed path; exit status 1 with the app's message when the
// slot refuses the file.
#include "services/models/ModelsManager.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quorvel;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    using Slot = ModelsManager::ModelSlot;
    std::optional<Slot> slot;
    for (const Slot candidate : {Slot::playerDetector, Slot::boardDetector, Slot::classifier, Slot::strategy}) {
        if (args.size() == 3 && args[1] == ModelsManager::folderName(candidate))
            slot = candidate;
    }
    if (!slot) {
        std::fprintf(stderr, "usage: install_model MODELS_DIR PlayerDetector|BoardDetector|Classifier|Strategy FILE\n");
        return 2;
    }
    const Expected<QString> installed = ModelsManager(args[0]).installModel(args[2], *slot);
    if (!installed) {
        std::fprintf(stderr, "install_model: %s\n", qPrintable(installed.error()));
        return 1;
    }
    std::printf("%s\n", qPrintable(*installed));
    return 0;
}
