#pragma once

// A catalogue service for the content and record tests: a fixture server that answers the
// configuration document with itself as catalogue ("/cms/") and guide ("/epg/").

#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "platform/foundation/BuildSettings.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QVRContentManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        TestSettings::useServiceHost(server.baseURL());
        serveConfiguration(server.baseURL());
    }

    void TearDown() override {
        QVRContentManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    // The configuration document, with extra or replaced keys (a null value drops the key).
    void serveConfiguration(const QString& base, const QJsonObject& extra = {}) {
        QJsonObject document{{"serviceURL", base + "/cms/"}, {"serviceEPGURL", base + "/epg/"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().isNull())
                document.remove(it.key());
            else
                document.insert(it.key(), it.value());
        }
        server.on("/urls.json", FixtureServer::Response::json(QJsonDocument(document).toJson()));
    }

    void loadConfiguration() {
        bool done = false;
        QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(
            [&] { done = true; }, [&](const Error&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(QVRSettingsManager::sharedInstance()->isConfigLoaded());
    }

    QVRContentManager& content() {
        QVRContentManager* manager = QVRContentManager::sharedInstance();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    // A list path that pages through `total` records made by `make`, honouring "count" and
    // "start" of the form.
    void serveList(const QString& path, int total, std::function<QJsonObject(int)> make) {
        server.on(path, [total, make](const FixtureServer::Request& request) {
            const QUrlQuery form = request.form();
            const int count = form.queryItemValue("count").toInt();
            const int start = form.queryItemValue("start").toInt();
            QJsonArray page;
            for (int i = start; i < std::min(total, start + count); ++i)
                page.append(make(i));
            return FixtureServer::Response::json(QJsonDocument(page).toJson());
        });
    }

    // What the catalogue received for a path, as ("count", "start") of each form.
    QList<QPair<int, int>> pagesAskedFor(const QString& path) const {
        QList<QPair<int, int>> pages;
        for (const FixtureServer::Request& request : server.requestsTo(path)) {
            const QUrlQuery form = request.form();
            pages.append(
                {form.queryItemValue("count").toInt(), form.queryItemValue("start").toInt()});
        }
        return pages;
    }

    static QJsonObject seriesRecord(int i) {
        return {{"seriesID", i}, {"seriesTitle", QStringLiteral("Series %1").arg(i)}};
    }

    FixtureServer server;
};

// The outcome of one asynchronous call: what its blocks received, and how often.
template <typename Value> struct Outcome {
    int successes = 0;
    int failures = 0;
    Value value{};
    Error error;

    bool done() const { return successes + failures > 0; }
    std::function<void(const Value&)> onSuccess() {
        return [this](const Value& v) {
            ++successes;
            value = v;
        };
    }
    std::function<void(const Error&)> onFailure() {
        return [this](const Error& e) {
            ++failures;
            error = e;
        };
    }
    bool wait(int ms = 10000) const {
        return waitFor([this] { return done(); }, ms);
    }
};
