#pragma once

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

    // Copies the stored capture, players, auto-capture, live-export, threshold
    // and dataset settings into the coordinator, clamping the counts and
    // intervals there (the keys keep what they hold). Starts nothing.
    void copyInto(PokerLogViewModel &vm) const;

private:
    double realValue(const QString &key, double fallback) const;
    bool boolValue(const QString &key, bool fallback) const;

    mutable QSettings m_settings;
};

} // namespace quorvel
