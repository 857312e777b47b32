/*
 * Builds a fixed set of test settings and can install them with another service host.
 */
#include "tests/support/TestSettings.h"

namespace TestSettings {

BuildSettings defaults() {
    BuildSettings s;
    s.serviceHost = QStringLiteral("http://127.0.0.1:9");
    s.catalogueClientToken =
        QStringLiteral("dGVzdCBjbGllbnQgdG9rZW4gZm9yIGZpeHR1cmUgc2VydmVycyAwMQ==");
    s.accountTokenTest =
        QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    s.accountTokenProduction =
        QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
    s.analyticsTrackingId = QStringLiteral("UA-TEST-1");
    s.crashReporterKey = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    s.termsUser = QStringLiteral("terms-user");
    s.termsPassword = QStringLiteral("terms-password");
    s.adManifestURL = QStringLiteral("http://127.0.0.1:9/media/ad/manifest.mpd");
    return s;
}

// Starts from fresh defaults, so nothing from an earlier call remains. Only serviceHost changes,
// adManifestURL keeps its default, and the settings stay installed for the process until
// setCurrent() is called again.
void useServiceHost(const QString& host) {
    BuildSettings s = defaults();
    s.serviceHost = host;
    BuildSettings::setCurrent(s);
}

} // namespace TestSettings
