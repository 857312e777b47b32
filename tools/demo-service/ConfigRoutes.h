#pragma once

class DemoService;

// GET "urls.json": the configuration document, every address pointing back at this service.
namespace ConfigRoutes {
void install(DemoService& service);
} // namespace ConfigRoutes
