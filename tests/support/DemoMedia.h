#pragma once

#include <QString>
#include <QUrl>

// The demo streams that scripts/prepare-media.sh generates into the build folder.
namespace DemoMedia {
QString directory();
// Empty when the media is there; otherwise what to do about it.
QString missingMessage();
// Where a live channel's playback belongs now: its manifest read afresh, the current time on its
// time line less the suggested presentation delay. NaN when the manifest cannot be read.
double liveEdge(const QUrl& manifestURL);
} // namespace DemoMedia
