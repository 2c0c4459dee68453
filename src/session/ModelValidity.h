#pragma once

#include <QMetaType>

namespace quorvel {

// How well a loaded model fits the slot it sits in; `unknown` until judged.
enum class ModelValidity { valid, partial, invalid, unknown };

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::ModelValidity)
