#pragma once

#include <QString>

// The demo streams that scripts/prepare-media.sh generates into the build folder.
namespace DemoMedia {
QString directory();
// Empty when the media is there; otherwise what to do about it.
QString missingMessage();
} // namespace DemoMedia
