#pragma once

#include "account/SecretStore.h"

#include <chrono>

namespace quorvel {

// The desktop's Secret Service (GNOME Keyring, KWallet) through QtKeychain,
// with QtKeychain's plain-file fallback turned off: where no secret service
// runs, every call fails and the caller keeps the session in memory only.
class KeychainSecretStore final : public SecretStore {
public:
    // `service` names the entries in the keychain (the storage key of the session).
    explicit KeychainSecretStore(QString service,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

    Expected<std::optional<QByteArray>> read(const QString &key) override;
    Expected<void> write(const QString &key, const QByteArray &secret) override;
    Expected<void> remove(const QString &key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace quorvel
