/*
 * Serves the JSON document from which a client learns where the other services are and how often
 * to refresh. install() registers the route, and its handler checks the client token before
 * document() builds the answer from the service's current base address.
 */
#include "tools/demo-service/ConfigRoutes.h"

#include "tools/demo-service/DemoService.h"

#include <QJsonObject>

namespace ConfigRoutes {

// The paths appended here begin with a slash, so base must not end in one. Intervals are plain
// numbers, and the entries named as paths are sent without the base.
QJsonObject document(const QString& base) {
    return QJsonObject{
        {QStringLiteral("authenticationURL"), base + QStringLiteral("/")},
        {QStringLiteral("serviceEPGURL"), base + QStringLiteral("/epg/")},
        {QStringLiteral("serviceURL"), base + QStringLiteral("/cms/")},
        {QStringLiteral("termsConditionsURL"), base + QStringLiteral("/terms")},
        {QStringLiteral("registrationURL"), base + QStringLiteral("/register")},
        {QStringLiteral("contactsURL"), base + QStringLiteral("/contacts")},
        {QStringLiteral("sessionVerificationInterval"), 900},
        {QStringLiteral("epgRefreshInterval"), 86400},
        {QStringLiteral("helpURL"), base + QStringLiteral("/help/")},
        {QStringLiteral("helpPath"), QStringLiteral("helptext.json")},
        {QStringLiteral("authenticationPath"), QStringLiteral("/api/auth/login")},
        {QStringLiteral("sessionVerificationPath"), QStringLiteral("/api/auth/verify/session")},
        {QStringLiteral("subscriptionVerificationPath"),
         QStringLiteral("/api/auth/verify/subscription")},
        {QStringLiteral("logOutPath"), QStringLiteral("/api/auth/logout")},
        {QStringLiteral("uatMode"), uatMode},
    };
}

void install(DemoService& service) {
    service.server().route(QStringLiteral("/urls.json"), QHttpServerRequest::Method::Get,
                           [&service](const QHttpServerRequest& request) {
                               // The document is built per request because install() runs in the
                               // service's constructor, before listen() has set the port; an
                               // address taken at that point would carry port 0.
                               if (!service.hasClientToken(request))
                                   return DemoService::unauthorized();
                               return DemoService::json(document(service.baseURL()));
                           });
}

} // namespace ConfigRoutes
