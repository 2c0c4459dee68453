// Engine configuration and rebuild: the configuration snapshot and its hash, the
// debounced rebuild and the capture service's lazy creation.

#include "session/PokerLogViewModel.h"

#include "common/JsonError.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QUuid>

namespace quorvel {

namespace {

// The path is carried over even when no model object is held, so present alone says whether the
// slot is in use.
EngineConfigSnapshot::ModelSlot slotOf(bool present, const ModelsManager::ModelInfo &info)
{
    return EngineConfigSnapshot::ModelSlot{present, info.installedURL};
}

} // namespace

// Calls at 0 s and 0.2 s with a delay of 0.5 s lead to one check, at about 0.7 s.
void PokerLogViewModel::scheduleEngineRebuild(double delaySeconds)
{
    // A request replaces the pending one without applying it: during a drag only
    // the settled configuration builds an engine.
    m_scheduler->cancel(m_rebuildTask);
    QPointer<PokerLogViewModel> self(this);
    m_rebuildTask = m_scheduler->schedule(SessionScheduler::fromSeconds(delaySeconds), this, [self] {
        if (!self)
            return;
        // Cleared once the task fires, so the next request does not try to cancel a task that has
        // already run.
        self->m_rebuildTask = 0;
        self->applyEngineConfigIfChanged();
    });
}

// Reads the settings when the task fires, not when it was scheduled, so a value changed and put
// back within the delay counts as unchanged.
void PokerLogViewModel::applyEngineConfigIfChanged()
{
    const QString hash = engineConfigHash(engineConfigSnapshot());
    // Until a first hash is stored, the settings count as changed.
    if (m_lastAppliedConfigHash && *m_lastAppliedConfigHash == hash) {
        appendLog(QStringLiteral("Engine config unchanged"));
        return;
    }
    // Without a service nothing is rebuilt: the one capture start creates is
    // built from the settings of that moment.
    if (m_captureService)
        m_captureService->updateConfig(m_fullConfig, engineModels(), engineThresholds());
    m_lastAppliedConfigHash = hash;
    appendLog(QStringLiteral("Engine config updated"));
}

// Whatever the engine is built from has to appear here: a setting left out would not alter the
// hash, and its change would never reach a running service.
EngineConfigSnapshot PokerLogViewModel::engineConfigSnapshot() const
{
    EngineConfigSnapshot snapshot;
    snapshot.roi = m_fullConfig;
    snapshot.playerModelHash = m_playerModelInfo.hash;
    snapshot.boardModelHash = m_boardModelInfo.hash;
    snapshot.classifierModelHash = m_classifierModelInfo.hash;
    // Filled by position, so the order must follow the struct's fields; two swapped values of the
    // same type would still compile.
    snapshot.thresholds = EngineConfigSnapshot::Thresholds{m_textIoU,          m_textCenterMaxDist,  m_detMinConfPlayer,
                                                           m_detMinConfBoard,  m_detMinConfPot,      m_textZoneDetMinConf,
                                                           m_clsMinConf,       m_clsBackMinConf};
    snapshot.playerModel = slotOf(m_customPlayerDetector != nullptr, m_playerModelInfo);
    snapshot.boardModel = slotOf(m_customBoardDetector != nullptr, m_boardModelInfo);
    snapshot.classifierModel = slotOf(m_customClassifier != nullptr, m_classifierModelInfo);
    return snapshot;
}

QString PokerLogViewModel::engineConfigHash(const EngineConfigSnapshot &snapshot)
{
    std::string json;
    try {
        json = snapshot.toJson().dump(); // compact; keys come out sorted
    } catch (const JsonError &) {
        // A fresh random id matches no stored hash, so settings that cannot be serialised count as
        // changed each time instead of being skipped.
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(json), QCryptographicHash::Sha256).toHex());
}

OCREngineModels PokerLogViewModel::engineModels() const
{
    return OCREngineModels{m_customPlayerDetector, m_customBoardDetector, m_customClassifier};
}

// The confidences are narrowed to float here, while the snapshot takes the members uncast. A new
// threshold has to be added in both places.
OCRThresholds PokerLogViewModel::engineThresholds() const
{
    OCRThresholds thresholds;
    thresholds.iouThreshold = m_textIoU;
    thresholds.centerMaxDist = m_textCenterMaxDist;
    thresholds.detMinConfPlayer = static_cast<float>(m_detMinConfPlayer);
    thresholds.detMinConfBoard = static_cast<float>(m_detMinConfBoard);
    thresholds.detMinConfPot = static_cast<float>(m_detMinConfPot);
    thresholds.textZoneDetMinConf = static_cast<float>(m_textZoneDetMinConf);
    thresholds.clsMinConf = static_cast<float>(m_clsMinConf);
    thresholds.clsBackMinConf = static_cast<float>(m_clsBackMinConf);
    return thresholds;
}

// The service is created on the first start and kept across stops, so later starts reuse it.
void PokerLogViewModel::prepareCaptureService()
{
    if (m_captureService)
        return; // later settings reach it through the rebuild
    m_captureService = m_makeCaptureService(m_engineFactory, m_fullConfig, engineModels(), engineThresholds());
    for (const QMetaObject::Connection &connection : m_serviceStatusConnections)
        disconnect(connection);
    m_serviceStatusConnections.clear();
    CaptureServiceProtocol *service = m_captureService.get();
    // Held apart from m_subscriptions, which unbindCapture empties at each stop; these must last
    // as long as the service to report its state.
    m_serviceStatusConnections.push_back(connect(service, &CaptureServiceProtocol::isRunningPublisher, this,
                                                 &PokerLogViewModel::receiveRunningState));
    m_serviceStatusConnections.push_back(
        connect(service, &CaptureServiceProtocol::streamFailed, this, &PokerLogViewModel::receiveStreamFailure));
    // A connection only delivers later signals, so the state is set once by hand.
    receiveRunningState(service->isRunning()); // the current value first
}

} // namespace quorvel
