#include "platform/net/NetworkAccess.h"

#include "platform/foundation/BuildSettings.h"
#include "platform/net/HTTPCookieStorage.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

void trustExtraCertificates()
{
    if (!QSslSocket::supportsSsl())
        return;
    QList<QSslCertificate> extra;
    for (const QString& path : BuildSettings::current().extraCACertificates)
        extra += QSslCertificate::fromPath(path, QSsl::Pem);
    if (extra.isEmpty())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace

namespace NetworkAccess {

QNetworkAccessManager& manager()
{
    // Never deleted: replies may still be finishing while statics are torn down.
    static QNetworkAccessManager* nam = [] {
        trustExtraCertificates();
        auto* made = new QNetworkAccessManager;
        QNetworkCookieJar* jar = HTTPCookieStorage::sharedStorage().cookieJar();
        made->setCookieJar(jar);
        // The jar belongs to the shared storage, not to the manager.
        jar->setParent(nullptr);
        made->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return made;
    }();
    return *nam;
}

} // namespace NetworkAccess
