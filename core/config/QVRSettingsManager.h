/*
 * Holds the settings that a loaded document provides and hands them out through plain accessors. A
 * new object has empty texts and zero intervals; the defaults arrive only with applyDocument, so
 * read the settings after the gate has reported success or isConfigLoaded is true.
 */
#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QVariant>

#include <functional>

// The remote configuration ("urls.json" on the service host) with its defaults, and the gate that
// every data request passes first.
class QVRSettingsManager {
public:
    using Success = std::function<void()>;
    using Failure = std::function<void(const Error&)>;
    using JSONSuccess = std::function<void(const QVariant& json)>;

    // The manager keeps ownership: do not delete the pointer, nor keep it across resetForTesting.
    static QVRSettingsManager* sharedInstance();
    static void resetForTesting();

    // Runs success at once when loaded; otherwise loads first.
    static void validateSettingsWithSuccessBlock(Success success, Failure failure);

    // Fetches and applies the document, also when one is loaded already.
    void loadSettingsOnSuccess(Success success, Failure failure);
    void getURL(const QString& baseURL, const QString& path, const QVariantMap& parameters,
                JSONSuccess success, Failure failure) const;

    // The accessors return references to members, whose contents change when a document is applied
    // again; copy a value that must stay the same across a reload.
    const QString& authenticationURL() const { return m_authenticationURL; }
    const QString& serviceEPGURL() const { return m_serviceEPGURL; }
    const QString& serviceURL() const { return m_serviceURL; }
    const QString& termsConditionsURL() const { return m_termsConditionsURL; }
    const QString& registrationURL() const { return m_registrationURL; }
    const QString& contactsURL() const { return m_contactsURL; }
    // In seconds, and 0 until a document has been applied.
    quint32 sessionVerificationInterval() const { return m_sessionVerificationInterval; }
    quint32 epgRefreshInterval() const { return m_epgRefreshInterval; }
    const QString& helpURL() const { return m_helpURL; }
    const QString& helpPath() const { return m_helpPath; }
    const QString& authenticationPath() const { return m_authenticationPath; }
    const QString& sessionVerificationPath() const { return m_sessionVerificationPath; }
    const QString& subscriptionVerificationPath() const { return m_subscriptionVerificationPath; }
    const QString& logOutPath() const { return m_logOutPath; }
    const QVariantList& helpSectionInfoArray() const { return m_helpSectionInfoArray; }
    // The help sections come from the caller. applyDocument does not touch them, so they survive a
    // reload.
    void setHelpSectionInfoArray(const QVariantList& sections) {
        m_helpSectionInfoArray = sections;
    }
    bool isConfigLoaded() const { return m_configLoaded; }
    bool uatMode() const { return m_uatMode; }

    // Applies one decoded document, key by key, with the defaults for what it leaves out.
    void applyDocument(const QVariantMap& document);

    // Comes from the build settings and not from the document, because the document is fetched
    // from this host.
    static QString serviceHost();
    static inline const QString documentPath = QStringLiteral("urls.json");

private:
    QVRSettingsManager() = default;

    QString m_authenticationURL;
    QString m_serviceEPGURL;
    QString m_serviceURL;
    QString m_termsConditionsURL;
    QString m_registrationURL;
    QString m_contactsURL;
    quint32 m_sessionVerificationInterval = 0;
    quint32 m_epgRefreshInterval = 0;
    QString m_helpURL;
    QString m_helpPath;
    QString m_authenticationPath;
    QString m_sessionVerificationPath;
    QString m_subscriptionVerificationPath;
    QString m_logOutPath;
    QVariantList m_helpSectionInfoArray;
    // Set once a fetched document has been applied, and not cleared by a later failed load.
    // Calling applyDocument directly leaves it unchanged.
    bool m_configLoaded = false;
    bool m_uatMode = false;
};
