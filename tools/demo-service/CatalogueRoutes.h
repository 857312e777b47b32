#pragma once

class DemoService;

// The catalogue under "/cms/" (POST "series", "season", "episode" with "count", "start", "filter"
// and "filter_value"; GET "channel" and "series/ID", "season/ID", "episode/ID"), the guide under
// "/epg/START" with "duration" and "channels", both behind "auth_token", and the pictures of
// both under "/images/" at every size the client asks for.
namespace CatalogueRoutes {
void install(DemoService& service);
// Catalogue and guide requests answered so far (for the benchmark's figures).
int requestsServed();
} // namespace CatalogueRoutes
