/*
 * Finds the settings file, reads it into a BuildSettings value and holds the copy that the rest of
 * the program reads. The expected order is locate(), fromFile() and setCurrent(); until the last,
 * current() returns empty values. Missing keys are not reported here but come out as empty
 * strings, which callers test for.
 */
#include "platform/foundation/BuildSettings.h"

#include "platform/foundation/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

BuildSettings& storage() {
    static BuildSettings settings;
    return settings;
}

QString text(const QSettings& ini, const char* key) {
    return ini.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

BuildSettings BuildSettings::fromFile(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    BuildSettings s;
    s.sourceFile = path;
    s.serviceHost = text(ini, "service/host");
    s.catalogueClientToken = text(ini, "service/clientToken");
    s.accountTokenTest = text(ini, "account/testToken");
    s.accountTokenProduction = text(ini, "account/productionToken");
    s.analyticsTrackingId = text(ini, "analytics/trackingId");
    s.analyticsCollectorURL = text(ini, "analytics/collectorURL");
    s.crashReporterKey = text(ini, "crash/apiKey");
    s.crashCollectorURL = text(ini, "crash/collectorURL");
    s.termsUser = text(ini, "terms/user");
    s.termsPassword = text(ini, "terms/password");
    s.adManifestURL = text(ini, "ads/manifestURL");
    const QFileInfo info(path);
    // A comma-separated entry arrives as a list, and blank items are skipped. Relative names count
    // from the settings file's directory, so "ca.pem" in /etc/qvr/settings.ini becomes
    // /etc/qvr/ca.pem.
    const QStringList certs = ini.value(QStringLiteral("tls/caCertificates")).toStringList();
    for (const QString& cert : certs) {
        const QString trimmed = cert.trimmed();
        if (trimmed.isEmpty())
            continue;
        s.extraCACertificates.append(
            QDir::isAbsolutePath(trimmed) ? trimmed : info.absoluteDir().filePath(trimmed));
    }
    return s;
}

QString BuildSettings::locate(const QStringList& arguments) {
    // A trailing --settings with no value falls through to the next source. Paths from the
    // argument or the environment are returned unchecked, while the later candidates must exist.
    const qsizetype at = arguments.indexOf(QStringLiteral("--settings"));
    if (at >= 0 && at + 1 < arguments.size())
        return arguments.at(at + 1);
    const QString fromEnvironment = qEnvironmentVariable("QVR_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString user = Paths::configDir() + QStringLiteral("/settings.ini");
    if (QFileInfo::exists(user))
        return user;
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    for (const QString& candidate : {appDir + QStringLiteral("/../config/demo.ini"),
                                     QStringLiteral(QVR_SOURCE_DIR "/config/demo.ini")}) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

const BuildSettings& BuildSettings::current() {
    return storage();
}

void BuildSettings::setCurrent(const BuildSettings& settings) {
    // Assigns into the same object, so references obtained earlier from current() see the new
    // values.
    storage() = settings;
}
