// Feeds any bytes to a caption list as a TTML document, twice, and checks that every lookup gives
// the first entry in parse order that covers the time.
#include "playback/CaptionEntry.h"
#include "playback/CaptionList.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

std::shared_ptr<const CaptionEntry> firstCovering(const CaptionList& list, double time) {
    for (const auto& entry : list.captions()) {
        if (entry->covers(time))
            return entry;
    }
    return nullptr;
}

void checkLookup(const CaptionList& list, double time) {
    if (list.getCaptionForCurrentPlaybackTime(time) != firstCovering(list, time))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString document =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CaptionList list;
    list.parseAndAppend(document, 0);
    list.parseAndAppend(document, 0.5);
    CaptionList::getInterval(document, {25, 10000000, 2});

    for (const auto& entry : list.captions()) {
        for (const double time :
             {entry->startTime(), entry->endTime(), (entry->startTime() + entry->endTime()) / 2})
            checkLookup(list, time);
    }
    for (const double time : {-1.0, 0.0, 0.25, 1.0, 2.5, 10.0, 1e9})
        checkLookup(list, time);
    return 0;
}
