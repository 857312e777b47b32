#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DemoService;

// The demo streams, from the media that scripts/prepare-media.sh generates into the media folder:
//   /media/episode/manifest.mpd         the on-demand episode with subtitles (any query ignored)
//   /media/live/<channel>/manifest.mpd  a live channel looping the episode, with subtitles and
//                                       the ad-signal stream "ads"; "?age=S": on air S seconds
//                                       longer (its availability start that much earlier)
//   /media/ad/manifest.mpd              the ad clip
namespace MediaRoutes {
void install(DemoService& service);

// Subtitle n of a language shows from n * kCaptionInterval for kCaptionLength seconds on the
// episode's time line, with the text captionText(language, n).
constexpr double kCaptionInterval = 2.0;
constexpr double kCaptionLength = 1.5;
constexpr double kAdSignalDuration = 30.0;
QString captionText(const QString& language, int number);
QStringList subtitleLanguages();
// The TTML document of the subtitles from `start` for `duration` seconds, times relative to start.
QByteArray captionDocument(const QString& language, double start, double duration);
} // namespace MediaRoutes
