#pragma once

class DemoService;

// GET "urls.json": the configuration document, every address pointing back at this service.
namespace ConfigRoutes {
// The document's test mode: the account service expects the matching account token.
constexpr bool uatMode = true;

void install(DemoService& service);
} // namespace ConfigRoutes
