/*
 * Builds error values, compares them by all three parts and words them for display.
 */
#include "platform/foundation/Error.h"

Error::Error(QString domain, qint64 code, QVariantMap userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo)) {}

Error Error::errorWithDomain(const QString& domain, qint64 code, const QVariantMap& userInfo) {
    return Error(domain, code, userInfo);
}

// A non-empty description in the user info wins. Otherwise the text is made from domain and code,
// such as "(NSURLErrorDomain error -1001.)" at its end.
QString Error::localizedDescription() const {
    const QString description = m_userInfo.value(NSLocalizedDescriptionKey).toString();
    if (!description.isEmpty())
        return description;
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)")
        .arg(m_domain)
        .arg(m_code);
}

bool Error::operator==(const Error& other) const {
    return m_domain == other.m_domain && m_code == other.m_code && m_userInfo == other.m_userInfo;
}
