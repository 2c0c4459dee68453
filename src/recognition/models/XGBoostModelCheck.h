#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace quorvel::XGBoostModelCheck {

// XGBoost trusts the structure of the model files it reads: a tree index out of
// range, a tree output group past the class count or a tree that loops makes it
// read or free memory that is not its own. This reads an XGBoost model document
// (JSON text, or UBJSON when `binary`) and checks that structure before XGBoost
// sees it:
//   - learner parameters: class and feature counts in range, feature names and
//     types one per feature;
//   - boosters "gbtree" and "dart": one tree_info entry per tree, each below the
//     number of output groups; tree ids in order; dart's weights one per tree;
//   - each tree: node arrays of the node count, children and parents inside the
//     tree, every node reached from the root at most once, split features below
//     the feature count, categorical splits inside their category lists;
//   - booster "gblinear": one weight per feature and output group, plus biases.
// The result is the document as compact JSON text: what XGBoost loads is the
// document that was checked, with no second parser to read it differently.
// `name` is what errors call the file.
Expected<std::string> validatedJson(const QByteArray &bytes, bool binary, const QString &name);

} // namespace quorvel::XGBoostModelCheck
