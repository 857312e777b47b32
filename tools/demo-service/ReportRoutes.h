#pragma once

class DemoService;

// POST "analytics/collect" (batches of hits) and "crash/reports" (one crash report each).
namespace ReportRoutes {
void install(DemoService& service);
// What was received so far, for tests and the log line.
int hitsReceived();
int crashReportsReceived();
} // namespace ReportRoutes
