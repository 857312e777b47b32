#pragma once

#include <QString>

// The user's directories for this application, made on first use. Tests redirect them by
// pointing XDG_CONFIG_HOME and XDG_DATA_HOME at a temporary directory.
namespace Paths {
QString configDir();
QString dataDir();
} // namespace Paths
