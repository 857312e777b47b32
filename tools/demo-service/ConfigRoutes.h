#pragma once

#include <QJsonObject>
#include <QString>

class DemoService;

// GET "urls.json": the configuration document, every address pointing back at this service.
namespace ConfigRoutes {
// The document's test mode: the account service expects the matching account token.
constexpr bool uatMode = true;

// Every address under base ("http://HOST:PORT").
QJsonObject document(const QString& base);

void install(DemoService& service);
} // namespace ConfigRoutes
