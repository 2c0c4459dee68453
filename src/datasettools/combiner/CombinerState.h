#pragma once

#include "datasettools/combiner/CombinerTarget.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the Combiner tab knows: the target model, the two inputs, where the
// result goes and the status line. Nothing is stored.
struct CombinerState {
    CombinerTarget target = CombinerTarget::boardDetector;
    std::optional<QString> inputA;
    std::optional<QString> inputB;
    std::optional<QString> outputFolder;
    QString outputName = QStringLiteral("MergedDataset");
    bool deduplicateClassifierByHash = true;
    QString status = QStringLiteral("—");
};

} // namespace quorvel
