#pragma once

#include "platform/foundation/Error.h"

// The media player's failures as the error handler reads them. The player reports its own failures
// in "MediaPlayerErrorDomain" with these codes; failed transfers of manifests and fragments keep
// the HTTP client's errors.
namespace QVRPlayerErrors {

inline const QString domain = QStringLiteral("MediaPlayerErrorDomain");

enum Code : qint64 {
    ManifestInvalid = 1,
    ManifestUnsupported = 2,
    DecodingFailed = 3,
    ResourceUnavailable = 4,
    NoContent = 5,
    // Not possible in the current playback (seeking a live stream, pausing where it cannot).
    OperationNotValidInState = 6,
    // A language or subtitle choice that cannot be played.
    InvalidStreamSelection = 7,
};

} // namespace QVRPlayerErrors
