#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// Where the signed-in session is kept between runs. Secrets go only here, never
// into settings or logs.
//
// Every call blocks until the store has answered and may be made from any
// thread; the auth client makes them on a worker thread of its own, one at a
// time, so a write and a later removal reach the store in that order.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret under `key`, or none when nothing is stored there.
    virtual Expected<std::optional<QByteArray>> read(const QString &key) = 0;
    virtual Expected<void> write(const QString &key, const QByteArray &secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual Expected<void> remove(const QString &key) = 0;
};

} // namespace quorvel
