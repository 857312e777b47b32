#pragma once

class DemoService;

// The account service at the configured paths below "/": POST "api/auth/login" (form "email",
// "password"; sets the session cookie "qvrid"), GET "api/auth/verify/session",
// "api/auth/verify/subscription" and "api/auth/logout". Every request needs the account token of
// the configuration's mode as "AUTHTOKEN"; answers carry "ErrorCode" and "Results". A session
// ends after the service's session lifetime without a request.
namespace AccountRoutes {
void install(DemoService& service);
} // namespace AccountRoutes
