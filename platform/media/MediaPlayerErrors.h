#pragma once

#include "platform/foundation/Error.h"

// The media player's own failures. Transport failures of manifests and fragments keep the HTTP
// client's errors (NSURLErrorDomain, HTTPClientErrorDomain) so they read as network trouble.
inline const QString MediaPlayerErrorDomain = QStringLiteral("MediaPlayerErrorDomain");

enum MediaPlayerErrorCode : qint64 {
    // The manifest is not XML, not an MPD, or breaks a limit (sizes, counts, durations).
    MediaPlayerErrorManifestInvalid = 1,
    // The manifest is an MPD but describes nothing playable (no period, no stream, no timeline).
    MediaPlayerErrorManifestUnsupported = 2,
    // The decoder cannot read the media (format, codec).
    MediaPlayerErrorDecodingFailed = 3,
    // The decoder lost or could not reach the media.
    MediaPlayerErrorResourceUnavailable = 4,
    // The player has no content URL, or the URL is not http(s).
    MediaPlayerErrorNoContent = 5,
    // The operation cannot be done in the current playback: seeking a live presentation, a
    // selection before the presentation is described, a representation of another presentation.
    MediaPlayerErrorOperationNotValidInState = 6,
    // A stream selection that cannot be played (no audio stream, a stream of another player).
    MediaPlayerErrorInvalidStreamSelection = 7,
    // A cursor advanced past its last fragment.
    MediaPlayerErrorEndOfFragments = 8,
    // A text fragment whose data holds no document (an ISO-BMFF segment without 'mdat').
    MediaPlayerErrorFragmentDataInvalid = 9,
};

Error mediaPlayerError(MediaPlayerErrorCode code, const QString& description,
                       const QVariantMap& userInfo = {});
