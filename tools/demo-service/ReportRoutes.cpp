/*
 * Accepts analytics batches and crash reports over HTTP and keeps only running totals of them in
 * memory. The two handlers raise file-wide counters that the getters read, so the totals belong to
 * the process, not to one service object.
 */
#include "tools/demo-service/ReportRoutes.h"

#include "tools/demo-service/DemoService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ReportRoutes {

namespace {
int g_hits = 0;
int g_crashReports = 0;
} // namespace

void install(DemoService& service) {
    service.server().route(
        QStringLiteral("/analytics/collect"), QHttpServerRequest::Method::Post,
        [](const QHttpServerRequest& request) {
            const QJsonDocument document = QJsonDocument::fromJson(request.body());
            // A body that is not JSON parses to a null document, whose object is empty, so it
            // takes the same error path as a missing "hits".
            const QJsonValue hits = document.object().value(QStringLiteral("hits"));
            if (!hits.isArray())
                return DemoService::json(
                    QJsonObject{{QStringLiteral("error"), QStringLiteral("no hits")}},
                    QHttpServerResponder::StatusCode::BadRequest);
            // Counts hits, not requests: a batch of three adds 3, and an empty array is accepted
            // and adds 0.
            g_hits += int(hits.toArray().size());
            return DemoService::json(
                QJsonObject{{QStringLiteral("received"), hits.toArray().size()}});
        });
    service.server().route(
        QStringLiteral("/crash/reports"), QHttpServerRequest::Method::Post,
        [&service](const QHttpServerRequest& request) {
            const QByteArray key = service.settings().crashReporterKey.toUtf8();
            // With no key configured every report is refused; the test comes first because an
            // absent header also reads as empty.
            if (key.isEmpty() ||
                !DemoService::constantTimeEquals(request.value("X-Crash-Reporter-Key"), key))
                return DemoService::unauthorized();
            if (request.body().isEmpty())
                return DemoService::json(
                    QJsonObject{{QStringLiteral("error"), QStringLiteral("empty report")}},
                    QHttpServerResponder::StatusCode::BadRequest);
            ++g_crashReports;
            return DemoService::json(QJsonObject{{QStringLiteral("received"), 1}});
        });
}

int hitsReceived() {
    return g_hits;
}

int crashReportsReceived() {
    return g_crashReports;
}

} // namespace ReportRoutes
