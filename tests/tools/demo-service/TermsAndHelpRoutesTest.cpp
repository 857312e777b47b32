/*
 * Requests the terms, contacts and help pages from a running service and checks who may read them
 * and what the documents contain. get() sends one request and waits for its reply, with an
 * Authorization header only if one is given. The terms page needs the credential from the
 * settings, while its stylesheet, the contacts and the help text are read without one.
 */
#include "tools/demo-service/DemoService.h"

#include "platform/net/HTTPClient.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tests/tools/demo-service/ServiceReply.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Reply = ServiceReply;

Reply get(const DemoService& service, const QString& path, const QByteArray& authorization = {}) {
    URLRequest request;
    request.method = QStringLiteral("GET");
    request.url = QUrl(service.baseURL() + path);
    // Left out altogether when empty, so the test of a missing credential sends no header rather
    // than a blank one.
    if (!authorization.isEmpty())
        request.setValue("Authorization", authorization);
    return ServiceReply::send(request);
}

// User and password are joined by a colon and encoded: "a" and "b" give "Basic YTpi".
QByteArray basic(const QString& user, const QString& password) {
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

} // namespace

TEST(DemoServiceTerms, ThePageNeedsTheTermsCredentialOfTheSettings) {
    const BuildSettings settings = TestSettings::defaults();
    DemoService service(settings, {});
    ASSERT_TRUE(service.listen());

    // No credential and a wrong password are refused alike.
    EXPECT_EQ(get(service, "/terms").status, 401);
    EXPECT_EQ(get(service, "/terms", basic(settings.termsUser, "wrong")).status, 401);

    const Reply page = get(service, "/terms", basic(settings.termsUser, settings.termsPassword));
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(R"(<link rel="stylesheet" href=")"));
    // The closing quote is part of the search, so the highlighted module checked next is not
    // counted among these four.
    EXPECT_GE(page.body.count(R"(<div class="cfct-module kzo-html">)"), 4);
    EXPECT_TRUE(page.body.contains(R"(class="cfct-module kzo-html highlighted")"));
    // Inside an attribute of the page the ampersand has to be escaped.
    EXPECT_TRUE(page.body.contains("&amp;lang=en"));
}

TEST(DemoServiceTerms, StylesheetAndContactsAreOpen) {
    DemoService service(TestSettings::defaults(), {});
    ASSERT_TRUE(service.listen());
    EXPECT_EQ(get(service, "/terms/style.css").status, 200);
    const Reply contacts = get(service, "/contacts");
    EXPECT_EQ(contacts.status, 200);
    EXPECT_TRUE(contacts.body.contains("mailto:"));
}

TEST(DemoServiceHelp, TheHelpDocumentHasQuestionsWithNumberedParagraphs) {
    DemoService service(TestSettings::defaults(), {});
    ASSERT_TRUE(service.listen());
    const Reply reply = get(service, "/help/helptext.json");
    ASSERT_EQ(reply.status, 200);
    // A body that is not JSON, or lacks the key, gives an empty array and fails the size check
    // instead of passing the loop unchecked.
    const QJsonArray items = QJsonDocument::fromJson(reply.body)["helpText"].toArray();
    ASSERT_GE(items.size(), 5);
    for (const QJsonValue& item : items) {
        EXPECT_FALSE(item["question"].toString().isEmpty());
        EXPECT_FALSE(item["answerpara1"].toString().isEmpty());
    }
}
