#pragma once

#include "playback/CaptionIndex.h"
#include "playback/CaptionTiming.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class CaptionEntry;

// The captions of one language, read from TTML documents (one per fragment of a text stream).
// Every timed paragraph ("p" with "region", "begin" and "end") becomes one entry, shifted by the
// fragment's start time; entries keep the order in which they were parsed and are never merged or
// removed. parseAndAppend() may run on any thread while another looks captions up: a document is
// parsed on its own and its entries are added at once under the list's lock.
class CaptionList {
public:
    CaptionList();
    ~CaptionList();
    CaptionList(const CaptionList&) = delete;
    CaptionList& operator=(const CaptionList&) = delete;

    // Parses the document at once and appends its captions. A document that is not well-formed
    // adds the captions completed before its first error; nothing is reported.
    void parseAndAppend(const QString& document, double startingFrom);

    // The first entry in list order with start <= time < end, or none.
    std::shared_ptr<const CaptionEntry> getCaptionForCurrentPlaybackTime(double time) const;

    // A time expression's value in seconds: clock time ("00:00:01.500", "00:00:01:12.1") or
    // offset time ("1.5s", "1500ms", "25f", "10000000t"); anything else is 0.
    static double getInterval(const QString& expression, const CaptionTiming& timing = {});

    // The entries as they stand now, in parse order.
    std::vector<std::shared_ptr<const CaptionEntry>> captions() const;

private:
    void append(std::vector<std::shared_ptr<const CaptionEntry>> entries);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const CaptionEntry>> m_captions;
    CaptionIndex m_index;
};
