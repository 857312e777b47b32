#include "core/config/QVRSettingsManager.h"

#include "core/content/QVRContentManager.h"
#include "core/content/QVRHTTPClient.h"
#include "platform/foundation/BuildSettings.h"

#include <memory>
#include <optional>

namespace {

std::unique_ptr<QVRSettingsManager>& instance() {
    static std::unique_ptr<QVRSettingsManager> manager;
    return manager;
}

// JSON null counts as absent, so the default applies.
std::optional<QVariant> present(const QVariantMap& document, const QString& key) {
    const auto it = document.constFind(key);
    if (it == document.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

bool isNumber(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
}

// Text as given; a number gives its decimal text; anything else counts as absent.
std::optional<QString> textValue(const QVariantMap& document, const QString& key) {
    const std::optional<QVariant> value = present(document, key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QString)
        return value->toString();
    if (isNumber(*value))
        return QString::number(value->toDouble(), 'g', 16);
    return std::nullopt;
}

// A JSON number or numeric text, as an unsigned 32-bit whole number of seconds.
std::optional<quint32> intervalValue(const QVariantMap& document, const QString& key) {
    const std::optional<QVariant> value = present(document, key);
    if (!value)
        return std::nullopt;
    double number = 0;
    if (value->typeId() == QMetaType::QString) {
        bool ok = false;
        number = value->toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else if (isNumber(*value)) {
        number = value->toDouble();
    } else {
        return std::nullopt;
    }
    if (!(number >= 0) || number > double(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(number);
}

// The text reading of a flag: after white space, a sign and leading zeros, Y, T or a digit 1-9
// means yes.
bool textIsTrue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::optional<bool> flagValue(const QVariantMap& document, const QString& key) {
    const std::optional<QVariant> value = present(document, key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Bool)
        return value->toBool();
    if (isNumber(*value))
        return value->toDouble() != 0;
    if (value->typeId() == QMetaType::QString)
        return textIsTrue(value->toString());
    return std::nullopt;
}

Error notAnObjectError() {
    return Error(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                 {{NSLocalizedDescriptionKey,
                   QStringLiteral("The configuration document is not a JSON object.")}});
}

} // namespace

QVRSettingsManager* QVRSettingsManager::sharedInstance() {
    std::unique_ptr<QVRSettingsManager>& manager = instance();
    if (!manager)
        manager.reset(new QVRSettingsManager);
    return manager.get();
}

void QVRSettingsManager::resetForTesting() {
    instance().reset(new QVRSettingsManager);
}

QString QVRSettingsManager::serviceHost() {
    return BuildSettings::current().serviceHost;
}

void QVRSettingsManager::validateSettingsWithSuccessBlock(Success success, Failure failure) {
    QVRSettingsManager* manager = sharedInstance();
    if (manager->isConfigLoaded()) {
        if (success)
            success();
        return;
    }
    manager->loadSettingsOnSuccess(
        [success = std::move(success)] {
            if (success)
                success();
        },
        [failure = std::move(failure)](const Error& error) {
            if (failure)
                failure(error);
        });
}

void QVRSettingsManager::loadSettingsOnSuccess(Success success, Failure failure) {
    getURL(
        serviceHost(), documentPath, {},
        [success = std::move(success), failure](const QVariant& json) {
            if (json.typeId() != QMetaType::QVariantMap) {
                if (failure)
                    failure(notAnObjectError());
                return;
            }
            // The one instance may have been replaced by a test while the request ran.
            QVRSettingsManager* self = sharedInstance();
            self->applyDocument(json.toMap());
            if (QVRContentManager* content = QVRContentManager::sharedInstance())
                content->resetBaseURLs();
            self->m_configLoaded = true;
            if (success)
                success();
        },
        failure);
}

void QVRSettingsManager::getURL(const QString& baseURL, const QString& path,
                                const QVariantMap& parameters, JSONSuccess success,
                                Failure failure) const {
    QVRHTTPClient::getURL(baseURL, path, parameters, std::move(success), std::move(failure));
}

void QVRSettingsManager::applyDocument(const QVariantMap& document) {
    m_authenticationURL =
        textValue(document, QStringLiteral("authenticationURL")).value_or(QString());
    m_serviceEPGURL = textValue(document, QStringLiteral("serviceEPGURL")).value_or(QString());
    m_serviceURL = textValue(document, QStringLiteral("serviceURL")).value_or(QString());
    m_termsConditionsURL =
        textValue(document, QStringLiteral("termsConditionsURL")).value_or(QString());
    m_registrationURL = textValue(document, QStringLiteral("registrationURL")).value_or(QString());
    m_contactsURL = textValue(document, QStringLiteral("contactsURL")).value_or(QString());
    m_sessionVerificationInterval =
        intervalValue(document, QStringLiteral("sessionVerificationInterval")).value_or(900);
    m_epgRefreshInterval =
        intervalValue(document, QStringLiteral("epgRefreshInterval")).value_or(86400);
    m_helpURL = textValue(document, QStringLiteral("helpURL")).value_or(serviceHost());
    m_helpPath =
        textValue(document, QStringLiteral("helpPath")).value_or(QStringLiteral("helptext.json"));
    m_authenticationPath = textValue(document, QStringLiteral("authenticationPath"))
                               .value_or(QStringLiteral("/api/auth/login"));
    m_sessionVerificationPath = textValue(document, QStringLiteral("sessionVerificationPath"))
                                    .value_or(QStringLiteral("/api/auth/verify/session"));
    m_subscriptionVerificationPath =
        textValue(document, QStringLiteral("subscriptionVerificationPath"))
            .value_or(QStringLiteral("/api/auth/verify/subscription"));
    m_logOutPath = textValue(document, QStringLiteral("logOutPath"))
                       .value_or(QStringLiteral("/api/auth/logout"));
    m_uatMode = flagValue(document, QStringLiteral("uatMode")).value_or(true);
}
