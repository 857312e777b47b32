#pragma once

#include "core/model/QVRSeries.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

// The A-to-Z grouping: every series under its first letter, the letters and the series of each
// letter in Norwegian title order (Æ, Ø and Å after Z, case playing no part). Series without a
// title go to a section of their own, keyed by the empty text, after all the letters.
class QVRSeriesSections {
public:
    using SeriesList = QList<std::shared_ptr<QVRSeries>>;

    static QVRSeriesSections fromSeries(const SeriesList& series);
    // The index down the right edge: "#", the letters A to Z, then Æ, Ø and Å.
    static QStringList indexTitles();
    // What the header of a key shows.
    static QString titleForKey(const QString& key);

    const QStringList& keys() const { return m_keys; }
    int sectionCount() const { return int(m_keys.size()); }
    // Empty for a section the grouping does not have.
    SeriesList seriesInSection(int section) const;
    std::shared_ptr<QVRSeries> seriesAt(int section, int row) const;
    // The section of an index title, or -1 when no series begins with it.
    int sectionForTitle(const QString& title) const { return int(m_keys.indexOf(title)); }
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    QStringList m_keys;
    QHash<QString, SeriesList> m_series;
};
