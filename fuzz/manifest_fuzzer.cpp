/*
 * Feeds the same bytes to the manifest reader, the text-stream filter and the text-fragment
 * splitter, and traps when a result breaks one of the limits checked here.
 */
#include "platform/media/DashManifest.h"
#include "platform/media/TextFragment.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Whatever the bytes, the reader answers with a manifest or an error, within its limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QUrl url(QStringLiteral("http://fuzz.test/live/manifest.mpd"));
    // 2026-01-01T00:00:00Z, so live windows land somewhere.
    constexpr double now = 1767225600.0;
    // Starts out null, so the check further down can tell whether the reader filled it in.
    Error error;
    const std::optional<DashManifest> manifest = DashManifest::read(bytes, url, now, &error);
    if (manifest) {
        for (const DashManifest::AdaptationSet& set : manifest->adaptationSets) {
            for (const DashManifest::Representation& rep : set.representations) {
                // Caps the list, so a small document can't expand into an unbounded number of
                // fragments.
                if (rep.fragments.size() > 100000)
                    __builtin_trap();
                for (const FragmentDescriptor& fragment : rep.fragments) {
                    // Written as a negated comparison so that a NaN duration traps as well.
                    if (!std::isfinite(fragment.startTime()) || !(fragment.duration() >= 0))
                        __builtin_trap();
                    // A fragment may have no byte range, but one that is present must cover at
                    // least one byte.
                    if (fragment.byteRange() && fragment.byteRange()->length() <= 0)
                        __builtin_trap();
                }
                StreamRepresentation::fourCharCode(rep.codecs);
            }
        }
    } else if (error.isNull()) {
        __builtin_trap();
    }
    // The result is unused; this run only looks for crashes.
    DashManifest::withoutTextStreams(bytes, url);
    // Every document is a part of the segment.
    if (const auto documents = TextFragment::documents(bytes)) {
        // Overlapping or repeated documents could push the sum past the input's size.
        qsizetype total = 0;
        for (const QByteArray& document : *documents)
            total += document.size();
        if (total > bytes.size())
            __builtin_trap();
    }
    return 0;
}
