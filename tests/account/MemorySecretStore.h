/*
 * Keeps secrets in a hash guarded by one mutex, which every method takes, so the code under test
 * and the test itself may call in from different threads. The store interface obeys the failure
 * switch, while entry() and put() ignore it, letting a test inspect or seed the contents even
 * while the store is failing.
 */
#pragma once

#include "account/SecretStore.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

// A secret store in memory, shared with the test through a shared_ptr; can be
// told to fail so that tests see the in-memory fallback.
class MemorySecretStore final : public quorvel::SecretStore {
public:
    quorvel::Expected<std::optional<QByteArray>> read(const QString &key) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_failing)
            return quorvel::makeError(QStringLiteral("store unavailable"));
        auto it = m_entries.constFind(key);
        // A missing key is a successful read holding nullopt, distinct from the error above.
        return it == m_entries.constEnd() ? std::optional<QByteArray>() : std::optional<QByteArray>(*it);
    }
    quorvel::Expected<void> write(const QString &key, const QByteArray &secret) override
    {
        QMutexLocker lock(&m_mutex);
        // Counted before the failure check, so writes() reports attempts, including refused ones.
        ++m_writes;
        if (m_failing)
            return quorvel::makeError(QStringLiteral("store unavailable"));
        m_entries.insert(key, secret);
        return {};
    }
    quorvel::Expected<void> remove(const QString &key) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_failing)
            return quorvel::makeError(QStringLiteral("store unavailable"));
        // Removing an absent key also succeeds.
        m_entries.remove(key);
        return {};
    }

    void setFailing(bool failing)
    {
        QMutexLocker lock(&m_mutex);
        // Existing entries survive and become readable again once failing is switched off.
        m_failing = failing;
    }
    std::optional<QByteArray> entry(const QString &key) const
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.constFind(key);
        return it == m_entries.constEnd() ? std::optional<QByteArray>() : std::optional<QByteArray>(*it);
    }
    void put(const QString &key, const QByteArray &secret)
    {
        QMutexLocker lock(&m_mutex);
        // Doesn't raise the write count, so seeding leaves writes() at what the code under test
        // did.
        m_entries.insert(key, secret);
    }
    int writes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_writes;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_entries;
    bool m_failing = false;
    int m_writes = 0;
};
