#include "platform/net/NetworkAccess.h"

#include "platform/foundation/BuildSettings.h"
#include "platform/net/HTTPCookieStorage.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

void trustExtraCertificates() {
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

namespace {

QNetworkAccessManager* g_manager = nullptr;

// Its connections run on a thread of its own, which has to stop before the application object
// goes: the application's teardown calls this first.
void shutDown() {
    delete g_manager;
    g_manager = nullptr;
}

} // namespace

namespace NetworkAccess {

QNetworkAccessManager& manager() {
    if (g_manager)
        return *g_manager;
    trustExtraCertificates();
    g_manager = new QNetworkAccessManager;
    QNetworkCookieJar* jar = HTTPCookieStorage::sharedStorage().cookieJar();
    g_manager->setCookieJar(jar);
    // The jar belongs to the shared storage, not to the manager.
    jar->setParent(nullptr);
    g_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    qAddPostRoutine(shutDown);
    return *g_manager;
}

} // namespace NetworkAccess
