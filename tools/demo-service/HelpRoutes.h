#pragma once

class DemoService;

// GET "help/helptext.json": the questions and answers of the help screen.
namespace HelpRoutes {
void install(DemoService& service);
} // namespace HelpRoutes
