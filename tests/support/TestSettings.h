#pragma once

#include "platform/foundation/BuildSettings.h"

// Made-up settings of the build for tests; each test points the service host at its fixture.
namespace TestSettings {
BuildSettings defaults();
// The defaults with the service host replaced; installs them as the current settings.
void useServiceHost(const QString& host);
} // namespace TestSettings
