#pragma once

#include <QString>

// The user's directories for this application, made on first use. Tests redirect them by
// pointing XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at a temporary directory.
namespace Paths {
QString configDir();
QString dataDir();
// What can be fetched again (pictures).
QString cacheDir();
} // namespace Paths
