/*
 * Finds the generated demo streams and works out where a live one is playing now. The live
 * position is computed from a manifest fetched on each call, so it follows the clock and not an
 * earlier reading.
 */
#include "tests/support/DemoMedia.h"

#include "platform/foundation/Clock.h"
#include "platform/media/DashManifest.h"
#include "platform/net/HTTPClient.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

namespace DemoMedia {

QString directory() {
    return QDir(QStringLiteral(QVR_BUILD_DIR)).filePath(QStringLiteral("media"));
}

QString missingMessage() {
    // This one file stands for the whole set; the streams themselves are not looked at.
    if (QFile::exists(QDir(directory()).filePath(QStringLiteral(".recipe"))))
        return {};
    return QStringLiteral("The demo media is missing in %1: run scripts/prepare-media.sh %1 "
                          "(./test.sh does it first).")
        .arg(directory());
}

double liveEdge(const QUrl& manifestURL) {
    URLRequest request;
    request.url = manifestURL;
    std::optional<QByteArray> body;
    bool done = false;
    HTTPOperation operation = HTTPClient::enqueueRequest(
        request,
        [&](const HTTPResponse&, const QByteArray& data) {
            body = data;
            done = true;
        },
        [&](const Error&) { done = true; });
    if (!waitFor([&] { return done; }, 10000)) {
        // The blocks write to locals of this function, so the request is cancelled before those go
        // away.
        operation.cancel();
        return std::nan("");
    }
    // A failed request sets done but leaves body empty.
    if (!body)
        return std::nan("");
    Error error;
    const std::optional<DashManifest> manifest =
        DashManifest::read(*body, manifestURL, Clock::now(), &error);
    if (!manifest || !manifest->availabilityStartTime.isValid())
        return std::nan("");
    // Started at 400 s, now 1000 s, delay 10 s: 600 - 10 = 590. A negative or NaN delay counts as
    // 0.
    return Clock::now() - double(manifest->availabilityStartTime.toMSecsSinceEpoch()) / 1000.0 -
           std::max(0.0, manifest->suggestedPresentationDelay);
}

} // namespace DemoMedia
