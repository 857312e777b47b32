#pragma once

#include <QString>

// The user's directories for this application, made on first use and open to their owner only
// (0700). Tests redirect them by pointing XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME at a
// temporary directory.
namespace Paths {
QString configDir();
QString dataDir();
// What can be fetched again (pictures).
QString cacheDir();

// Makes the file readable and writable by its owner only (0600), creating it empty when missing,
// so that what is written to it later is never open to others; false when that fails.
bool makeOwnerOnlyFile(const QString& path);
} // namespace Paths
