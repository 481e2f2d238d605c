#pragma once

#include "platform/KvPlatform.h"

#include <QHash>

// Secrets in the platform's keyring (QtKeychain, never its plain-text
// fallback). When no keyring works, secrets written in this run stay in
// memory until the process ends and are never written anywhere in clear;
// the next launch starts without them.
class KeychainCredentialStore : public ICredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Kelvora Studio"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // A keyring that hangs (a locked wallet waiting for a prompt nobody sees)
    // counts as absent after this long.
    int jobTimeoutMs = 5000;

private:
    QString m_service;
    // What this run wrote or removed; an empty optional marks a removal.
    QHash<QString, std::optional<QString>> m_session;
    // Once the keyring failed for want of a backend, it is not asked again.
    bool m_keyringUsable = true;
};
