#pragma once

#include <QString>
#include <QVariantMap>

// A failure as a value: a domain, a code within it and details for whoever shows it.
class Error {
public:
    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});

    static Error errorWithDomain(const QString& domain, qint64 code,
                                 const QVariantMap& userInfo = {});

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    QString localizedDescription() const;

    // A default-made error stands for "no error".
    bool isNull() const { return m_domain.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    bool operator==(const Error& other) const;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

Q_DECLARE_METATYPE(Error)

// URL loading: transport failures.
inline const QString NSURLErrorDomain = QStringLiteral("NSURLErrorDomain");
enum NSURLErrorCode : qint64 {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    // Refused before sending: the address needs a secure connection.
    NSURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    // The answer is longer than the request accepts.
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
};

// The HTTP client's own failures; a status outside 200-299 is NSURLErrorBadServerResponse.
inline const QString HTTPClientErrorDomain = QStringLiteral("HTTPClientErrorDomain");

// The JSON reader's failures (3840: the text is not JSON).
inline const QString NSCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
constexpr qint64 NSPropertyListReadCorruptError = 3840;

// User-info keys.
inline const QString NSLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString NSUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
inline const QString NSURLErrorFailingURLErrorKey = QStringLiteral("NSErrorFailingURLKey");
// The HTTP status of the failing response (int) and its headers (QVariantMap).
inline const QString HTTPResponseStatusCodeKey = QStringLiteral("HTTPResponseStatusCode");
inline const QString HTTPResponseHeadersKey = QStringLiteral("HTTPResponseHeaders");
inline const QString HTTPResponseBodyKey = QStringLiteral("HTTPResponseBody");
