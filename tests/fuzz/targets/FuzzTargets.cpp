/*
 * Joins each target's name to its function in one table, which the regression test walks, and
 * creates the application object that some targets need.
 */
#include "FuzzTargets.h"

#include <QCoreApplication>

namespace quorvel::fuzz {

const std::vector<NamedTarget> &all()
{
    static const std::vector<NamedTarget> targets{
        {"manifest", manifest},
        {"createml_annotations", createMLAnnotations},
        {"preset", preset},
        {"region_config", regionConfig},
        {"model_description", modelDescription},
        {"onnx_precheck", onnxPrecheck},
        {"xgboost_json", xgboostJson},
        {"xgboost_ubj", xgboostUbj},
        {"update_feed", updateFeed},
        {"auth_answer", authAnswer},
        {"live_export_status", liveExportStatus},
    };
    return targets;
}

void ensureApplication()
{
    // Targets call this for each input, and Qt allows one application object at a time.
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps referring to argc and argv, so both have to outlive it.
    static int argc = 1;
    static char name[] = "quorvel-fuzz";
    static char *argv[] = {name, nullptr};
    // Lives until the process ends, as an application object does.
    new QCoreApplication(argc, argv);
}

} // namespace quorvel::fuzz
