/*
 * Reads and writes the session's options in QSettings and pushes most of them into the
 * coordinator. Typed readers turn a missing value into a default and unreadable number text into
 * NaN, so callers can tell the two apart. Setters store what they are given; ranges are applied
 * later, when copyInto hands the values to the view model. The region layout, preset name, model
 * paths and preview height are not part of that copy and are read through their own getters.
 */
#include "screen/SessionSettings.h"

#include "common/Json.h"
#include "screen/inspector/ControlsCaptureView.h"
#include "session/PokerLogViewModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Part of the stored format: with another prefix, values saved earlier would no longer be found
// and the defaults would apply.
const QString kPrefix = QStringLiteral("PokerLog.");

QString key(const char *name)
{
    return kPrefix + QLatin1String(name);
}

// Indexed by model slot, so the order must match the slot numbers 0 to 3 that callers pass.
const char *const kModelPathKeys[4] = {"playerDetectorPath", "boardDetectorPath", "classifierPath",
                                       "strategyModelPath"};

} // namespace

// The order matters: thresholdDefault uses a name's position here to pick its default.
const QStringList &SessionSettings::thresholdNames()
{
    static const QStringList names{
        QStringLiteral("textIoU"),          QStringLiteral("textCenterMaxDist"),  QStringLiteral("detMinConfPlayer"),
        QStringLiteral("detMinConfBoard"),  QStringLiteral("detMinConfPot"),      QStringLiteral("textZoneDetMinConf"),
        QStringLiteral("clsMinConf"),       QStringLiteral("clsBackMinConf"),
    };
    return names;
}

double SessionSettings::thresholdDefault(const QString &name)
{
    // Parallel to thresholdNames, so a new name needs a value at the same position. For example,
    // clsMinConf is at index 6 and gets 0.7.
    static const double defaults[] = {0.3, 0.12, 0.4, 0.4, 0.4, 0.3, 0.7, 0.5};
    const qsizetype index = thresholdNames().indexOf(name);
    // An unknown name gives index -1 and so 0.0, not an out-of-range read.
    return index >= 0 ? defaults[index] : 0.0;
}

double SessionSettings::clampInterval(double value, double lo, double hi)
{
    // Without this test NaN would pass through min and max unchanged, since comparisons with it
    // are false.
    if (std::isnan(value))
        return lo;
    return std::max(std::min(value, hi), lo);
}

int SessionSettings::clampPlayersCount(int value)
{
    return std::clamp(value, 2, 9);
}

// These two names decide where QSettings keeps the values; changing either one starts from an
// empty store.
SessionSettings::SessionSettings() : m_settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")) {}

double SessionSettings::realValue(const QString &name, double fallback) const
{
    const QVariant value = m_settings.value(name);
    if (!value.isValid())
        return fallback;
    // Three outcomes: no value gives the fallback, "2.5" gives 2.5, and "abc" gives NaN.
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Unreadable text is not a number, which the clamps turn into their lower bound.
    return ok ? number : std::numeric_limits<double>::quiet_NaN();
}

bool SessionSettings::boolValue(const QString &name, bool fallback) const
{
    const QVariant value = m_settings.value(name);
    // QVariant reads empty text, "0" and "false" as false and other text as true, so unreadable
    // text does not bring back the fallback.
    return value.isValid() ? value.toBool() : fallback;
}

double SessionSettings::fps() const { return realValue(key("fps"), 24); }
void SessionSettings::setFps(double value) { m_settings.setValue(key("fps"), value); }
double SessionSettings::targetWidth() const { return realValue(key("targetWidth"), 1280); }
void SessionSettings::setTargetWidth(double value) { m_settings.setValue(key("targetWidth"), value); }

// Unlike realValue, unreadable text gives the default of 9 here, as an int has no NaN. The result
// is not clamped: a stored 12 comes back as 12, and copyInto reduces it to 9.
int SessionSettings::playersCount() const
{
    const QVariant value = m_settings.value(key("playersCount"));
    if (!value.isValid())
        return 9;
    bool ok = false;
    const int count = value.toInt(&ok);
    return ok ? count : 9;
}

void SessionSettings::setPlayersCount(int value) { m_settings.setValue(key("playersCount"), value); }
double SessionSettings::previewHeight() const { return realValue(key("previewHeight"), 420); }
void SessionSettings::setPreviewHeight(double value) { m_settings.setValue(key("previewHeight"), value); }
bool SessionSettings::autoCaptureEnabled() const { return boolValue(key("autoCaptureEnabled"), false); }
void SessionSettings::setAutoCaptureEnabled(bool value) { m_settings.setValue(key("autoCaptureEnabled"), value); }
double SessionSettings::autoCaptureInterval() const { return realValue(key("autoCaptureInterval"), 5); }
void SessionSettings::setAutoCaptureInterval(double value) { m_settings.setValue(key("autoCaptureInterval"), value); }

// The name is appended to the prefix unchecked; one outside thresholdNames reads whatever is
// stored under it, or 0.0.
double SessionSettings::threshold(const QString &name) const
{
    return realValue(kPrefix + name, thresholdDefault(name));
}

void SessionSettings::setThreshold(const QString &name, double value) { m_settings.setValue(kPrefix + name, value); }
bool SessionSettings::datasetUsesML() const { return boolValue(key("datasetUsesML"), true); }
void SessionSettings::setDatasetUsesML(bool value) { m_settings.setValue(key("datasetUsesML"), value); }
bool SessionSettings::saveCardCrops() const { return boolValue(key("saveCardCrops"), true); }
void SessionSettings::setSaveCardCrops(bool value) { m_settings.setValue(key("saveCardCrops"), value); }
bool SessionSettings::liveExportEnabled() const { return boolValue(key("liveExport.enabled"), false); }
void SessionSettings::setLiveExportEnabled(bool value) { m_settings.setValue(key("liveExport.enabled"), value); }
QString SessionSettings::liveExportURL() const { return m_settings.value(key("liveExport.url"), QString()).toString(); }
void SessionSettings::setLiveExportURL(const QString &value) { m_settings.setValue(key("liveExport.url"), value); }
double SessionSettings::liveExportInterval() const { return realValue(key("liveExport.interval"), 5); }
void SessionSettings::setLiveExportInterval(double value) { m_settings.setValue(key("liveExport.interval"), value); }

// Empty for a slot outside 0 to 3 or when nothing is stored. A stored empty string still comes
// back as a value.
std::optional<QString> SessionSettings::modelPath(int slot) const
{
    if (slot < 0 || slot > 3)
        return std::nullopt;
    const QVariant value = m_settings.value(key(kModelPathKeys[slot]));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void SessionSettings::setModelPath(int slot, const std::optional<QString> &path)
{
    if (slot < 0 || slot > 3)
        return;
    // Passing no path removes the key, so modelPath then reports nothing stored.
    if (path)
        m_settings.setValue(key(kModelPathKeys[slot]), *path);
    else
        m_settings.remove(key(kModelPathKeys[slot]));
}

// Success without a value means that no layout was ever stored, while an error means one is stored
// but cannot be used. Callers need to test both levels.
Expected<std::optional<OCRROIConfig>> SessionSettings::roiConfig() const
{
    const QVariant value = m_settings.value(key("roiConfig"));
    if (!value.isValid())
        return std::optional<OCRROIConfig>();
    const QByteArray text = value.toString().toUtf8();
    // The limit counts UTF-8 bytes and is checked before parsing, so oversized text never reaches
    // the parser.
    if (text.size() > kMaxRoiConfigBytes)
        return makeError(QStringLiteral("it holds %1 bytes, more than a layout ever needs").arg(text.size()));
    Expected<Json::Value> document = Json::parse(text);
    if (!document)
        return makeError(document.error());
    Expected<OCRROIConfig> config = Json::attempt([&] { return OCRROIConfig::fromJson(*document); });
    if (!config)
        return makeError(config.error());
    // A layout can decode and still hold unusable rectangles, so this check comes last and names
    // the offending one.
    if (const std::optional<const char *> bad = config->nonFiniteRectangle())
        return makeError(QStringLiteral("%1: a rectangle holds a number that is not finite").arg(QLatin1String(*bad)));
    return std::optional<OCRROIConfig>(*config);
}

void SessionSettings::setRoiConfig(const OCRROIConfig &config)
{
    // A layout that cannot be written (a number that is not finite) keeps the
    // one stored before.
    Expected<Json::Value> document = Json::attempt([&] { return config.toJson(); });
    if (!document) {
        qWarning("The region layout was not stored: %s", qUtf8Printable(document.error()));
        return;
    }
    // Kept as JSON text, the form roiConfig parses. It is written after the conversion succeeded,
    // so a failure leaves the stored text untouched.
    m_settings.setValue(key("roiConfig"), QString::fromStdString(document->dump()));
}

std::optional<QString> SessionSettings::selectedPresetName() const
{
    const QVariant value = m_settings.value(key("selectedPresetName"));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// No name removes the key, which keeps "no preset selected" distinct from a preset with an empty
// name.
void SessionSettings::setSelectedPresetName(const std::optional<QString> &name)
{
    if (name)
        m_settings.setValue(key("selectedPresetName"), *name);
    else
        m_settings.remove(key("selectedPresetName"));
}

void SessionSettings::copyInto(PokerLogViewModel &vm) const
{
    const double storedFps = fps();
    const double storedWidth = targetWidth();
    // A stored rate or width that cannot be read keeps the coordinator's own;
    // any other comes within the sliders' ranges, a width within 640 px and an
    // 8K display's (a width of 1e300 would make every capture start fail).
    if (!std::isnan(storedFps))
        vm.setFps(clampInterval(storedFps, ControlsCaptureView::kFpsMin, ControlsCaptureView::kFpsMax));
    if (!std::isnan(storedWidth))
        vm.setTargetWidth(clampInterval(storedWidth, ControlsCaptureView::kWidthMin, ControlsCaptureView::kWidthLimit));
    // Brings the count within 2 to 9, so a stored 0 becomes 2.
    vm.setPlayersCount(clampPlayersCount(playersCount()));
    vm.setAutoCaptureEnabled(autoCaptureEnabled());
    // A missing interval gives 5 seconds, a stored 1000 becomes 300, and unreadable text ends up
    // at the lower bound of 1.
    vm.setAutoCaptureInterval(clampInterval(autoCaptureInterval(), 1, 300));
    vm.setLiveExportEnabled(liveExportEnabled());
    vm.setLiveExportURL(liveExportURL());
    vm.setLiveExportInterval(clampInterval(liveExportInterval(), 1, 60));
    // Thresholds have no range here, so unreadable text falls back to the default instead of a
    // bound: "abc" for clsMinConf gives 0.7. Other numbers go through unclamped.
    const auto value = [this](const char *name) {
        const double v = threshold(QLatin1String(name));
        return std::isnan(v) ? thresholdDefault(QLatin1String(name)) : v;
    };
    vm.setTextIoU(value("textIoU"));
    vm.setTextCenterMaxDist(value("textCenterMaxDist"));
    vm.setDetMinConfPlayer(value("detMinConfPlayer"));
    vm.setDetMinConfBoard(value("detMinConfBoard"));
    vm.setDetMinConfPot(value("detMinConfPot"));
    vm.setTextZoneDetMinConf(value("textZoneDetMinConf"));
    vm.setClsMinConf(value("clsMinConf"));
    vm.setClsBackMinConf(value("clsBackMinConf"));
    vm.setDatasetUsesML(datasetUsesML());
    vm.setSaveCardCrops(saveCardCrops());
}

} // namespace quorvel
