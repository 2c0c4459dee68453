#pragma once

#include "common/Expected.h"
#include "recognition/types/OCRROIConfig.h"

#include <QSettings>
#include <QString>

#include <optional>

namespace quorvel {

class PokerLogViewModel;

// The Session screen's stored settings: "PokerLog." keys in the application's
// settings ("Quorvel"/"Quorvel"), each with its default. Reading an absent key
// gives the default; nothing writes a default. Main thread only.
class SessionSettings {
public:
    // The eight threshold names, which are both the key suffix and the
    // coordinator property: "textIoU", "textCenterMaxDist", …
    static const QStringList &thresholdNames();
    static double thresholdDefault(const QString &name);

    // Keeps `value` within lo…hi, the upper bound first; a value that is not a
    // number becomes lo.
    static double clampInterval(double value, double lo, double hi);
    static int clampPlayersCount(int value);

    SessionSettings();

    double fps() const;
    void setFps(double value);
    double targetWidth() const;
    void setTargetWidth(double value);
    int playersCount() const;
    void setPlayersCount(int value);
    double previewHeight() const;
    void setPreviewHeight(double value);
    bool autoCaptureEnabled() const;
    void setAutoCaptureEnabled(bool value);
    double autoCaptureInterval() const;
    void setAutoCaptureInterval(double value);
    double threshold(const QString &name) const;
    void setThreshold(const QString &name, double value);
    bool datasetUsesML() const;
    void setDatasetUsesML(bool value);
    bool saveCardCrops() const;
    void setSaveCardCrops(bool value);
    bool liveExportEnabled() const;
    void setLiveExportEnabled(bool value);
    QString liveExportURL() const;
    void setLiveExportURL(const QString &value);
    double liveExportInterval() const;
    void setLiveExportInterval(double value);
    // Slot 0 player-areas detector, 1 board-cards detector, 2 classifier, 3 strategy.
    std::optional<QString> modelPath(int slot) const;
    void setModelPath(int slot, const std::optional<QString> &path);

    // The region layout as last edited ("PokerLog.roiConfig", the layout's JSON):
    // none when nothing is stored; an error when what is stored is not a
    // layout (unreadable JSON, a missing rectangle, a number that is not finite,
    // or more than kMaxRoiConfigBytes of text).
    static constexpr qsizetype kMaxRoiConfigBytes = 64 * 1024;
    Expected<std::optional<OCRROIConfig>> roiConfig() const;
    void setRoiConfig(const OCRROIConfig &config);
    // The preset last saved or loaded, kept beside the layout ("PokerLog.selectedPresetName").
    std::optional<QString> selectedPresetName() const;
    void setSelectedPresetName(const std::optional<QString> &name);

    // Copies the stored capture, players, auto-capture, live-export, threshold
    // and dataset settings into the coordinator, clamping the counts, intervals,
    // frame rate and width to their sliders' ranges there (the keys keep what
    // they hold). Starts nothing.
    void copyInto(PokerLogViewModel &vm) const;

private:
    double realValue(const QString &key, double fallback) const;
    bool boolValue(const QString &key, bool fallback) const;

    mutable QSettings m_settings;
};

} // namespace quorvel
