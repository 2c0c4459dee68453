#pragma once

#include <QFont>

namespace quorvel::GuideFonts {

// Text styles the guide uses beyond the shared ones (AppStyle), relative to the
// application font.
QFont body();
// Nested sidebar rows: a step below the body text.
QFont callout();
// Code and CSV cells: monospaced, a little smaller than the body text.
QFont footnoteMonospaced();

} // namespace quorvel::GuideFonts
