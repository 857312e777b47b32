/*
 * Stores an entry's times and moves its text into place.
 */
#include "playback/CaptionEntry.h"

#include <utility>

CaptionEntry::CaptionEntry(double startTime, double endTime, QString text)
    : m_startTime(startTime)
    , m_endTime(endTime)
    , m_text(std::move(text)) {}
