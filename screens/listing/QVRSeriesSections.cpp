/*
 * Groups a flat list by first letter in two passes: the series are sorted by title, then dealt out
 * to their letters, so each letter's list inherits the title order. The keys are sorted separately
 * at the end. Lookups go from a position in m_keys to the list in m_series, and positions out of
 * range give an empty list or null.
 */
#include "screens/listing/QVRSeriesSections.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

QCollator norwegianCollator() {
    QCollator collator{QLocale(QStringLiteral("nb_NO"))};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Keys that collate alike ("a" and "A") still need one order from load to load.
void sortKeys(QStringList& keys, const QCollator& collator) {
    std::sort(keys.begin(), keys.end(), [&collator](const QString& a, const QString& b) {
        // The empty key goes last: with a empty and b "A", the result is false, so a does not come
        // first.
        if (a.isEmpty() != b.isEmpty())
            return b.isEmpty();
        const int order = collator.compare(a, b);
        // "a" and "A" compare as 0 here, and the plain comparison then puts "A" first.
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace

QVRSeriesSections QVRSeriesSections::fromSeries(const SeriesList& series) {
    const QCollator collator = norwegianCollator();
    // Sort keys once per title: comparing them is far cheaper than collating each pair.
    struct Entry {
        QCollatorSortKey key;
        std::shared_ptr<QVRSeries> series;
    };
    std::vector<Entry> entries;
    entries.reserve(series.size());
    for (const auto& one : series) {
        // Null entries are dropped, so every stored row has a series.
        if (one)
            entries.push_back({collator.sortKey(one->seriesTitle()), one});
    }
    // Stable, so series with equal titles keep the order in which they arrived.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key.compare(b.key) < 0; });

    QVRSeriesSections sections;
    for (const Entry& entry : entries) {
        const QString letter = entry.series->firstLetter();
        // A null letter becomes an empty but non-null key.
        const QString key = letter.isNull() ? QString(QLatin1String("")) : letter;
        auto found = sections.m_series.find(key);
        if (found == sections.m_series.end()) {
            sections.m_keys.append(key);
            found = sections.m_series.insert(key, {});
        }
        found->append(entry.series);
    }
    // The keys were appended in title order, where an empty title comes first; this moves the
    // empty key behind the letters.
    sortKeys(sections.m_keys, collator);
    return sections;
}

QStringList QVRSeriesSections::indexTitles() {
    QStringList titles{QStringLiteral("#")};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        titles.append(QString(QLatin1Char(letter)));
    titles << QStringLiteral("Æ") << QStringLiteral("Ø") << QStringLiteral("Å");
    return titles;
}

QString QVRSeriesSections::titleForKey(const QString& key) {
    return key.isEmpty() ? QStringLiteral("…") : key;
}

QVRSeriesSections::SeriesList QVRSeriesSections::seriesInSection(int section) const {
    if (section < 0 || section >= m_keys.size())
        return {};
    return m_series.value(m_keys.at(section));
}

std::shared_ptr<QVRSeries> QVRSeriesSections::seriesAt(int section, int row) const {
    const SeriesList list = seriesInSection(section);
    if (row < 0 || row >= list.size())
        return nullptr;
    return list.at(row);
}
