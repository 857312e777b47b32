/*
 * Checks the service's configuration document and its two report endpoints, including which
 * requests are refused. Most requests are built by hand so that a header can be left out or be
 * wrong; the configuration is also loaded through the client's settings manager, which shows that
 * the links in it lead back to this service.
 */
#include "tools/demo-service/DemoService.h"

#include "core/config/QVRSettingsManager.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONSerialization.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tests/tools/demo-service/ServiceReply.h"

#include <gtest/gtest.h>

namespace {

using Reply = ServiceReply;

Reply send(const URLRequest& request) {
    return ServiceReply::send(request);
}

// Adds no token or key, so each test sets the headers it needs. The path must begin with a slash
// because it is appended directly to the base address.
URLRequest request(const DemoService& service, const QString& method, const QString& path) {
    URLRequest r;
    r.method = method;
    r.url = QUrl(service.baseURL() + path);
    return r;
}

} // namespace

TEST(DemoServiceConfig, TheDocumentNeedsTheClientTokenAndPointsBackAtTheService) {
    DemoService service(TestSettings::defaults(), {});
    ASSERT_TRUE(service.listen());

    URLRequest withoutToken = request(service, "GET", "/urls.json");
    EXPECT_EQ(send(withoutToken).status, 401);
    // A copy of the refused request, so that the header is the only difference.
    URLRequest wrongToken = withoutToken;
    wrongToken.setValue("auth_token", "not-the-token");
    EXPECT_EQ(send(wrongToken).status, 401);

    // The client loads it as the application does.
    TestSettings::useServiceHost(service.baseURL());
    // The manager is shared by the whole process, so it is reset after the host has changed and
    // before it loads.
    QVRSettingsManager::resetForTesting();
    bool loaded = false;
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess([&] { loaded = true; }, nullptr);
    // The addresses below can be read only after loading has finished. With no failure callback,
    // an error appears as a timeout.
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    const QVRSettingsManager* settings = QVRSettingsManager::sharedInstance();
    EXPECT_EQ(settings->serviceURL(), service.baseURL() + "/cms/");
    EXPECT_EQ(settings->serviceEPGURL(), service.baseURL() + "/epg/");
    EXPECT_TRUE(settings->authenticationURL().startsWith(service.baseURL()));
    EXPECT_TRUE(settings->helpURL().startsWith(service.baseURL()));
    EXPECT_TRUE(settings->uatMode());
    // The host was changed for the whole process, so the defaults are put back for the tests that
    // follow.
    BuildSettings::setCurrent(TestSettings::defaults());
}

TEST(DemoServiceReports, AcceptsAnalyticsBatchesAndKeyedCrashReports) {
    DemoService service(TestSettings::defaults(), {});
    ASSERT_TRUE(service.listen());

    URLRequest hits = request(service, "POST", "/analytics/collect");
    hits.body = R"({"hits": [{"t": "screenview"}]})";
    EXPECT_EQ(send(hits).status, 200);
    URLRequest noHits = request(service, "POST", "/analytics/collect");
    // A body that isn't JSON is a bad request, not an empty batch.
    noHits.body = "garbage";
    EXPECT_EQ(send(noHits).status, 400);

    URLRequest crash = request(service, "POST", "/crash/reports");
    crash.body = "signal: 11\n";
    EXPECT_EQ(send(crash).status, 401);
    // The same request is sent again with only the key added, so the change from 401 to 200 is due
    // to the key. It comes from the settings that the service was started with.
    crash.setValue("X-Crash-Reporter-Key", TestSettings::defaults().crashReporterKey.toUtf8());
    EXPECT_EQ(send(crash).status, 200);
}
