/*
 * Loads the remote configuration document and turns it into typed settings. The validating gate
 * runs the caller's block at once when a document has been applied, and otherwise starts a load. A
 * load fetches the document, refuses it as a whole if its shape or an interval is wrong, and
 * otherwise applies it, renews the content manager's clients, sets the loaded flag and reports
 * success, in that order. The helpers in the unnamed namespace decide what counts as given, and
 * applyDocument fills in a default for the rest.
 */
#include "core/config/QVRSettingsManager.h"

#include "core/content/QVRContentManager.h"
#include "core/content/QVRHTTPClient.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/WholeNumber.h"

#include <limits>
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

// Qt's JSON conversion gives a double or a 64-bit integer for a number; Int covers maps built in
// code. Booleans do not pass, so true as an interval counts as absent and not as 1.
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
    // Sixteen significant digits keep 0.1 as "0.1", where seventeen would give
    // "0.10000000000000001".
    if (isNumber(*value))
        return QString::number(value->toDouble(), 'g', 16);
    return std::nullopt;
}

// A JSON number or numeric text; anything else counts as absent.
std::optional<double> numericValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // White space around the number is dropped, so " 300 " gives 300, but "300 s" fails and
        // counts as absent.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    if (isNumber(value))
        return value.toDouble();
    return std::nullopt;
}

// The range check and applyDocument share these two names, so both look at the same keys.
const QString kSessionVerificationInterval = QStringLiteral("sessionVerificationInterval");
const QString kEpgRefreshInterval = QStringLiteral("epgRefreshInterval");

// An interval is an unsigned 32-bit whole number of seconds.
std::optional<quint32> intervalValue(const QVariantMap& document, const QString& key) {
    const std::optional<QVariant> value = present(document, key);
    if (!value)
        return std::nullopt;
    const std::optional<double> number = numericValue(*value);
    // The result is empty both for an unreadable value and for a number that does not fit;
    // intervalOutOfRange tells the two apart.
    return number ? wholeNumber<quint32>(*number) : std::nullopt;
}

// The first interval that is a number its type cannot hold, if any.
std::optional<QString> intervalOutOfRange(const QVariantMap& document) {
    for (const QString& key : {kSessionVerificationInterval, kEpgRefreshInterval}) {
        const std::optional<QVariant> value = present(document, key);
        // Text such as "soon" is no number, so it passes here and the default applies later.
        // 4294967296 is a number, but one above the quint32 limit, so its key is returned and the
        // document is refused.
        if (value && numericValue(*value) && !intervalValue(document, key))
            return key;
    }
    return std::nullopt;
}

// The text reading of a flag: after white space, a sign and leading zeros, Y, T or a digit 1-9
// means yes.
bool textIsTrue(const QString& text) {
    // For " +007" the steps skip the space, the sign and both zeros and stop at 7, which means
    // yes. "000" runs to the end and means no.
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
    // Unrecognised text is an answer here, not an absent value: "off" gives no, while a list or an
    // object leaves the default. The number 0.5 means yes, but the text "0.5" means no, because
    // its reading stops at the point.
    if (value->typeId() == QMetaType::QString)
        return textIsTrue(value->toString());
    return std::nullopt;
}

Error malformedDocumentError(const QString& why) {
    return Error(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                 {{NSLocalizedDescriptionKey, why}});
}

// A document that is not an object, or whose intervals are out of range, is not applied.
std::optional<Error> documentError(const QVariant& json) {
    if (json.typeId() != QMetaType::QVariantMap)
        return malformedDocumentError(
            QStringLiteral("The configuration document is not a JSON object."));
    if (const std::optional<QString> key = intervalOutOfRange(json.toMap()))
        return malformedDocumentError(
            QStringLiteral("The configuration's \"%1\" is not a number of seconds from 0 to %2.")
                .arg(*key)
                .arg(std::numeric_limits<quint32>::max()));
    return std::nullopt;
}

} // namespace

QVRSettingsManager* QVRSettingsManager::sharedInstance() {
    std::unique_ptr<QVRSettingsManager>& manager = instance();
    // The constructor is private, so std::make_unique could not call it.
    if (!manager)
        manager.reset(new QVRSettingsManager);
    return manager.get();
}

void QVRSettingsManager::resetForTesting() {
    // The previous manager is destroyed here, so pointers obtained earlier must not be used again.
    instance().reset(new QVRSettingsManager);
}

QString QVRSettingsManager::serviceHost() {
    return BuildSettings::current().serviceHost;
}

void QVRSettingsManager::validateSettingsWithSuccessBlock(Success success, Failure failure) {
    QVRSettingsManager* manager = sharedInstance();
    // With a loaded configuration, success runs before this call returns; callers must not count
    // on a later answer. While a first load is still running the flag is false, so a further call
    // starts a load of its own.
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
    // The failure block is copied into the first lambda, not moved, because it is needed twice:
    // for a refused document and for a failed request.
    getURL(
        serviceHost(), documentPath, {},
        [success = std::move(success), failure](const QVariant& json) {
            // The check comes before any setting is written, so a refused document leaves the
            // current settings and the loaded flag as they were.
            if (const std::optional<Error> error = documentError(json)) {
                if (failure)
                    failure(*error);
                return;
            }
            // The one instance may have been replaced by a test while the request ran.
            QVRSettingsManager* self = sharedInstance();
            self->applyDocument(json.toMap());
            // On a first load the flag is still false, so this gives null and nothing is renewed;
            // a content manager made later reads the new addresses itself. On a reload the clients
            // move to the new addresses.
            if (QVRContentManager* content = QVRContentManager::sharedInstance())
                content->resetBaseURLs();
            // Must precede success, so that the block can already obtain a content manager and
            // pass the gate without another load.
            self->m_configLoaded = true;
            if (success)
                success();
        },
        failure);
}

void QVRSettingsManager::getURL(const QString& baseURL, const QString& path,
                                const QVariantMap& parameters, JSONSuccess success,
                                Failure failure) const {
    // Does not ask whether the configuration is loaded, since loading the document itself comes
    // through here.
    QVRHTTPClient::getURL(baseURL, path, parameters, std::move(success), std::move(failure));
}

void QVRSettingsManager::applyDocument(const QVariantMap& document) {
    // Each key read here is assigned, present or not, so a reload does not keep an earlier value
    // for a key that the new document leaves out. Addresses without a value become empty, except
    // the help address.
    m_authenticationURL =
        textValue(document, QStringLiteral("authenticationURL")).value_or(QString());
    m_serviceEPGURL = textValue(document, QStringLiteral("serviceEPGURL")).value_or(QString());
    m_serviceURL = textValue(document, QStringLiteral("serviceURL")).value_or(QString());
    m_termsConditionsURL =
        textValue(document, QStringLiteral("termsConditionsURL")).value_or(QString());
    m_registrationURL = textValue(document, QStringLiteral("registrationURL")).value_or(QString());
    m_contactsURL = textValue(document, QStringLiteral("contactsURL")).value_or(QString());
    // Only an absent or non-numeric value takes the default; a given 0 stays 0. The defaults are
    // 15 minutes here and one day for the guide.
    m_sessionVerificationInterval =
        intervalValue(document, kSessionVerificationInterval).value_or(900);
    m_epgRefreshInterval = intervalValue(document, kEpgRefreshInterval).value_or(86400);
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
    // A document without the key turns this on, although the member is false before any document
    // is applied.
    m_uatMode = flagValue(document, QStringLiteral("uatMode")).value_or(true);
}
