/*
 * Builds the player's errors; the description goes in last, replacing one already present in
 * userInfo.
 */
#include "platform/media/MediaPlayerErrors.h"

Error mediaPlayerError(MediaPlayerErrorCode code, const QString& description,
                       const QVariantMap& userInfo) {
    QVariantMap info = userInfo;
    info.insert(NSLocalizedDescriptionKey, description);
    return Error(MediaPlayerErrorDomain, code, info);
}
