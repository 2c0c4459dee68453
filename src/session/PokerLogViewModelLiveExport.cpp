// Live export: the loop that posts the shown table state runs in the live-export
// service; the coordinator starts and stops it and shows its status.

#include "session/PokerLogViewModel.h"

#include "services/LiveExportService.h"

namespace quorvel {

void PokerLogViewModel::stopLiveExport()
{
    // The ending loop reports (false, none) later, which also clears the error.
    m_liveExportService->cancel();
    setLiveExportIsRunning(false);
}

} // namespace quorvel
