// Auto-capture: periodic dataset snapshots while capture runs.

#include "session/PokerLogViewModel.h"

namespace quorvel {

// The snapshot loop belongs to the dataset snapshot service, which the
// coordinator does not own yet: until it does there is no loop to start or stop,
// and capture start and stop call these so the loop joins without touching them.
void PokerLogViewModel::startAutoCaptureIfEnabled() {}

void PokerLogViewModel::stopAutoCapture() {}

} // namespace quorvel
