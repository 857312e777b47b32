/*
 * Keeps a string together with runs of attributes that cover it in order without gaps. Edits split
 * runs at the range's ends, change the pieces and then join equal neighbours again, so that runs
 * stay as few as possible.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

void AttributedString::Attributes::merge(const Attributes& other) {
    if (other.font)
        font = other.font;
    if (other.foregroundColor)
        foregroundColor = other.foregroundColor;
    if (other.bold)
        bold = other.bold;
    if (other.paragraphStyle)
        paragraphStyle = other.paragraphStyle;
}

AttributedString::AttributedString(const QString& string, const Attributes& attributes)
    : m_string(string) {
    if (!string.isEmpty())
        m_runs.push_back({0, int(string.size()), attributes});
}

// Cuts the run that holds index strictly inside it: 0..10 cut at 4 becomes lengths 4 and 6. An
// index on a border changes nothing.
void AttributedString::splitAt(int index) {
    for (auto run = m_runs.begin(); run != m_runs.end(); ++run) {
        if (index <= run->location || index >= run->location + run->length)
            continue;
        Run tail{index, run->location + run->length - index, run->attributes};
        run->length = index - run->location;
        m_runs.insert(run + 1, tail);
        // The insertion invalidates the iterators, and no other run can hold the index.
        return;
    }
}

void AttributedString::coalesce() {
    std::vector<Run> merged;
    for (const Run& run : m_runs) {
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(run);
    }
    m_runs = std::move(merged);
}

void AttributedString::addAttributes(const Attributes& attributes, int location, int length) {
    const int start = std::clamp(location, 0, this->length());
    // Counted from the uncut location, so -2 with length 5 covers 0 to 3.
    const int end = std::clamp(location + std::max(0, length), start, this->length());
    if (start == end)
        return;
    splitAt(start);
    splitAt(end);
    // After both cuts a run lies wholly inside or wholly outside the range.
    for (Run& run : m_runs) {
        if (run.location >= start && run.location + run.length <= end)
            run.attributes.merge(attributes);
    }
    coalesce();
}

AttributedString::Attributes AttributedString::attributesAtIndex(int index) const {
    for (const Run& run : m_runs) {
        if (index >= run.location && index < run.location + run.length)
            return run.attributes;
    }
    // An index outside the text has no attributes.
    return {};
}

void AttributedString::append(const AttributedString& other) {
    if (!other.hasString())
        return;
    const int offset = length();
    // Without a string of its own, this takes the other's as it is.
    m_string = hasString() ? m_string + other.m_string : other.m_string;
    for (const Run& run : other.m_runs)
        m_runs.push_back({run.location + offset, run.length, run.attributes});
    coalesce();
}

AttributedString AttributedString::substring(int location, int length) const {
    const int start = std::clamp(location, 0, this->length());
    const int end = std::clamp(location + std::max(0, length), start, this->length());
    AttributedString part(m_string.mid(start, end - start));
    // The constructor's plain run gives way to the overlapping runs, moved to the part's start.
    part.m_runs.clear();
    for (const Run& run : m_runs) {
        const int from = std::max(run.location, start);
        const int to = std::min(run.location + run.length, end);
        if (from < to)
            part.m_runs.push_back({from - start, to - from, run.attributes});
    }
    return part;
}
