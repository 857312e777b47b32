#pragma once

#include "platform/security/Keychain.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The desktop keyring as the tests see it: the private, unlocked one that scripts/test-session.sh
// starts. Accounts made here are unique, since test processes share that keyring.
namespace Keyring {

// An account name no other test uses: "<prefix>-<random>@example.com".
QString uniqueAccount(const QString& prefix);

// Empty when the Secret Service answers; otherwise why not, for the failure message.
QString unavailableReason();

// The keychain's operations, waited for (the event loop runs meanwhile).
struct Found {
    KeychainStatus status = errSecNotAvailable;
    QByteArray data;
};
Found find(const Keychain& keychain, const QString& account);
KeychainStatus add(const Keychain& keychain, const QString& account, const QByteArray& data);
KeychainStatus update(const Keychain& keychain, const QString& account, const QByteArray& data);
KeychainStatus remove(const Keychain& keychain, const QString& account);

// What the desktop's own tool (secret-tool) finds for the account: the secret, or nothing.
std::optional<QByteArray> lookupWithSecretTool(const QString& service, const QString& account);
// How many items the keyring holds for the account, by secret-tool; -1 when it cannot tell.
int countWithSecretTool(const QString& service, const QString& account);

} // namespace Keyring
