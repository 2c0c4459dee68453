// Live export: the loop that posts the shown table state runs in the live-export
// service; the coordinator starts and stops it and shows its status.

#include "session/PokerLogViewModel.h"

#include "services/export/LiveExportService.h"

#include <QPointer>

namespace quorvel {

void PokerLogViewModel::startLiveExport()
{
    QPointer<PokerLogViewModel> self(this);
    m_liveExportService->start(liveExportConfig(), readRecognition(),
                               [self](bool running, const std::optional<QString> &error) {
                                   if (self)
                                       self->liveExportStatusChanged(running, error);
                               });
}

void PokerLogViewModel::stopLiveExport()
{
    // The ending loop reports (false, none) later, which also clears the error.
    m_liveExportService->cancel();
    setLiveExportIsRunning(false);
}

LiveExportService::ConfigProvider PokerLogViewModel::liveExportConfig()
{
    return [self = QPointer<PokerLogViewModel>(this)]() {
        LiveExportService::Config config;
        if (!self) {
            config.enabled = false;
            config.urlString = QString();
            config.interval = 5;
            return config;
        }
        config.enabled = self->m_liveExportEnabled;
        config.urlString = self->m_liveExportURL;
        config.interval = self->m_liveExportInterval;
        return config;
    };
}

LiveExportService::StateProvider PokerLogViewModel::readRecognition()
{
    return [self = QPointer<PokerLogViewModel>(this)]() -> std::optional<RecognitionResult> {
        if (!self)
            return std::nullopt;
        return self->m_lastRecognition;
    };
}

void PokerLogViewModel::liveExportStatusChanged(bool running, const std::optional<QString> &error)
{
    setLiveExportIsRunning(running);
    setLastLiveExportError(error);
}

} // namespace quorvel
