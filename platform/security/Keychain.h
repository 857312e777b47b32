#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Outcomes of keychain operations.
using KeychainStatus = qint32;
constexpr KeychainStatus errSecSuccess = 0;
constexpr KeychainStatus errSecUnimplemented = -4;
constexpr KeychainStatus errSecIO = -36;
constexpr KeychainStatus errSecParam = -50;
constexpr KeychainStatus errSecUserCanceled = -128;
// No keyring could be reached, or it did not answer in time.
constexpr KeychainStatus errSecNotAvailable = -25291;
constexpr KeychainStatus errSecAuthFailed = -25293;
constexpr KeychainStatus errSecDuplicateItem = -25299;
constexpr KeychainStatus errSecItemNotFound = -25300;

// Generic-password items of one service in the desktop's keyring (the Secret Service, through
// qtkeychain), one item per account. The keyring hands items out only while it is unlocked, which
// is the only accessibility there is. Secrets never go anywhere else: there is no fallback store.
//
// Every operation is asynchronous. Its completion runs exactly once, on the main thread from the
// event loop (never inside the call), at the latest after timeoutInterval(): a keyring that does
// not answer by then counts as not available. Use from the main thread only.
class Keychain {
public:
    using FindCompletion = std::function<void(KeychainStatus status, const QByteArray& data)>;
    using Completion = std::function<void(KeychainStatus status)>;

    // The application's own items, service "qvr".
    static Keychain& defaultKeychain();

    explicit Keychain(QString service);

    const QString& service() const { return m_service; }
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }

    // errSecSuccess with the item's data, errSecItemNotFound (also for an empty account), or why
    // the keyring could not be read.
    void findGenericPassword(const QString& account, FindCompletion completion) const;
    // errSecDuplicateItem when the account has an item already.
    void addGenericPassword(const QString& account, const QByteArray& data,
                            Completion completion) const;
    // errSecItemNotFound when the account has no item.
    void updateGenericPassword(const QString& account, const QByteArray& data,
                               Completion completion) const;
    void deleteGenericPassword(const QString& account, Completion completion) const;

private:
    // Looks the account's item up; when the lookup answers `wanted` the step runs, otherwise the
    // completion gets the lookup's status.
    void afterLookup(const QString& account, KeychainStatus wanted,
                     std::function<void(Completion)> step, Completion completion) const;

    QString m_service;
    // Long enough for the user to answer the keyring's unlock prompt.
    double m_timeoutInterval = 120;
};
