#pragma once

class DemoService;

// GET "terms" (behind Basic authentication with the terms credential of the settings), its
// stylesheet, and the "contacts" page.
namespace TermsRoutes {
void install(DemoService& service);
} // namespace TermsRoutes
