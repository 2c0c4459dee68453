// Auto-capture: periodic dataset snapshots while capture runs. The loop lives in
// the auto-capture service; the coordinator hands it the settings it reads before
// every wait and the snapshot save it calls.

#include "session/PokerLogViewModel.h"

#include <QPointer>

namespace quorvel {

AutoCaptureService::ConfigProvider PokerLogViewModel::autoCaptureConfig()
{
    return [self = QPointer<PokerLogViewModel>(this)]() {
        AutoCaptureService::Config config;
        if (!self) {
            config.enabled = false;
            config.interval = 5;
            return config;
        }
        // Nothing to save before capture runs and its first frame has arrived,
        // so the running loop fires nothing until then.
        config.enabled = self->m_autoCaptureEnabled && self->canAutoCapture();
        // Written so that a value that is not a number lands on the lower bound;
        // the service applies the upper one.
        const double interval = self->m_autoCaptureInterval;
        config.interval = interval >= 1 ? interval : 1;
        return config;
    };
}

AutoCaptureService::Action PokerLogViewModel::autoCaptureAction()
{
    return [self = QPointer<PokerLogViewModel>(this)]() -> QFuture<void> {
        if (!self)
            return QtFuture::makeReadyFuture();
        return self->saveDatasetSnapshot();
    };
}

void PokerLogViewModel::startAutoCapture()
{
    m_autoCaptureService->start(autoCaptureConfig(), autoCaptureAction());
}

void PokerLogViewModel::startAutoCaptureIfEnabled()
{
    if (m_autoCaptureEnabled)
        startAutoCapture();
}

void PokerLogViewModel::stopAutoCapture()
{
    m_autoCaptureService->stop();
}

} // namespace quorvel
