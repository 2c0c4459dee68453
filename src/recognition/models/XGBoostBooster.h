#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace quorvel {

// A loaded XGBoost model behind its C API: what the strategy engine and the
// model manager read from it, and one-row prediction. Thread-safe: XGBoost
// keeps each prediction's result inside the booster until the next call, so
// calls are serialised.
class XGBoostBooster {
public:
    // Strategy models are kilobytes to megabytes; a file past this is not one.
    static constexpr qint64 kMaxFileBytes = qint64(512) << 20;

    // Reads a ".json" or ".ubj" model file, a regular file of at most
    // kMaxFileBytes whose structure XGBoostModelCheck accepts.
    static Expected<std::unique_ptr<XGBoostBooster>> load(const QString &path);
    // The same from the file's bytes (UBJSON when `binary`, else JSON text);
    // `path` is what errors call the file.
    static Expected<std::unique_ptr<XGBoostBooster>> fromBytes(const QByteArray &bytes, bool binary,
                                                               const QString &path);
    ~XGBoostBooster();

    XGBoostBooster(const XGBoostBooster &) = delete;
    XGBoostBooster &operator=(const XGBoostBooster &) = delete;

    // The booster attributes (text → text), where model files keep their description.
    QMap<QString, QString> attributes() const;
    // The feature names set on the booster (empty when none were set).
    QStringList featureNames() const;
    qint64 featureCount() const { return m_featureCount; }
    // The learning objective ("multi:softprob", …) and its class count (0 when
    // the objective has no classes).
    const QString &objective() const { return m_objective; }
    qint64 classCount() const { return m_classCount; }

    // The model's output for one row (NaN = missing value), or why it failed.
    Expected<std::vector<float>> predict(std::span<const float> row) const;

private:
    explicit XGBoostBooster(void *handle) : m_handle(handle) {}

    void *m_handle;
    qint64 m_featureCount = 0;
    QString m_objective;
    qint64 m_classCount = 0;
    mutable std::mutex m_mutex;
};

} // namespace quorvel
