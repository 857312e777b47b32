/*
 * Collects row insertions and deletions, checks them against the row counts before and after, and
 * pairs up the rows that survive. The insert and delete calls fill two sorted maps and refuse
 * nothing; mistakes come to light in validate(). mapping() must follow a successful validate()
 * with the same counts, as it pairs the remaining rows of both sides in order without checking
 * that their numbers agree.
 */
#include "platform/ui/TableUpdate.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

Error updateError(TableViewErrorCode code, const QString& message) {
    return Error(TableViewErrorDomain, code, {{NSLocalizedDescriptionKey, message}});
}

} // namespace

void TableUpdate::insertRows(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    add(m_inserted, indexPaths, animation, true);
}

void TableUpdate::deleteRows(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    add(m_deleted, indexPaths, animation, false);
}

void TableUpdate::add(Changes& changes, const QList<IndexPath>& indexPaths,
                      TableViewRowAnimation animation, bool inserting) {
    for (const IndexPath& indexPath : indexPaths) {
        // emplace() leaves an entry that is already there alone, so the first animation given for
        // a row stays. Only the first repeat is remembered for validate() to report.
        if (!changes.emplace(indexPath, animation).second && !m_repeated)
            m_repeated = std::make_pair(indexPath, inserting);
    }
}

int TableUpdate::countIn(const Changes& changes, int section) {
    // Relies on index paths sorting by section before row: the two bounds, each at the smallest
    // possible row, then enclose exactly the keys of this section.
    const auto first = changes.lower_bound({section, std::numeric_limits<int>::min()});
    const auto end = changes.lower_bound({section + 1, std::numeric_limits<int>::min()});
    return int(std::distance(first, end));
}

Error TableUpdate::checkRange(const Changes& changes, const std::vector<int>& counts,
                              const QString& verb) {
    // The map is walked in key order, so of several wrong rows the one that sorts first is
    // reported, whatever the order of the calls.
    for (const auto& [indexPath, animation] : changes) {
        if (indexPath.section < 0 || indexPath.section >= int(counts.size())) {
            return updateError(TableViewErrorInvalidIndexPath,
                               QStringLiteral("Cannot %1 a row in section %2: the table has %3 "
                                              "sections.")
                                   .arg(verb)
                                   .arg(indexPath.section)
                                   .arg(counts.size()));
        }
        const int rows = counts[size_t(indexPath.section)];
        if (indexPath.row < 0 || indexPath.row >= rows) {
            return updateError(TableViewErrorInvalidIndexPath,
                               QStringLiteral("Cannot %1 row %2 of section %3: the section has %4 "
                                              "rows %5 the update.")
                                   .arg(verb)
                                   .arg(indexPath.row)
                                   .arg(indexPath.section)
                                   .arg(rows)
                                   .arg(verb == QLatin1String("insert")
                                            ? QStringLiteral("after")
                                            : QStringLiteral("before")));
        }
    }
    return {};
}

Error TableUpdate::validate(const std::vector<int>& before, const std::vector<int>& after) const {
    // Comes first because the loop at the end uses the size of before to index after.
    if (before.size() != after.size()) {
        return updateError(TableViewErrorSectionCountChanged,
                           QStringLiteral("The number of sections changed from %1 to %2; an "
                                          "update inserts and deletes rows only.")
                               .arg(before.size())
                               .arg(after.size()));
    }
    // The maps hold a repeated row only once, so the counts below could add up and hide the
    // mistake.
    if (m_repeated) {
        const auto& [indexPath, inserting] = *m_repeated;
        return updateError(
            TableViewErrorInvalidIndexPath,
            QStringLiteral("Row %1 of section %2 is %3 twice in one update.")
                .arg(indexPath.row)
                .arg(indexPath.section)
                .arg(inserting ? QStringLiteral("inserted") : QStringLiteral("deleted")));
    }
    // Deletions are held against the old counts and insertions against the new ones. In a section
    // that grows from 3 rows to 4, deleting row 3 is refused while inserting row 3 is allowed.
    if (Error error = checkRange(m_deleted, before, QStringLiteral("delete")))
        return error;
    if (Error error = checkRange(m_inserted, after, QStringLiteral("insert")))
        return error;
    for (size_t section = 0; section < before.size(); ++section) {
        const int inserted = countIn(m_inserted, int(section));
        const int deleted = countIn(m_deleted, int(section));
        // With 5 rows before, 2 inserted and 1 deleted, the data source has to report 6.
        const int expected = before[section] + inserted - deleted;
        if (after[section] != expected) {
            return updateError(
                TableViewErrorInconsistentRowCount,
                QStringLiteral("Invalid update: section %1 has %2 rows after the update, but "
                               "%3 before, plus %4 inserted, minus %5 deleted make %6.")
                    .arg(section)
                    .arg(after[section])
                    .arg(before[section])
                    .arg(inserted)
                    .arg(deleted)
                    .arg(expected));
        }
    }
    return {};
}

TableUpdate::Mapping TableUpdate::mapping(const std::vector<int>& before,
                                          const std::vector<int>& after) const {
    Mapping mapping;
    mapping.oldToNew.resize(before.size());
    mapping.newToOld.resize(after.size());
    for (size_t section = 0; section < before.size() && section < after.size(); ++section) {
        std::vector<int>& oldToNew = mapping.oldToNew[section];
        std::vector<int>& newToOld = mapping.newToOld[section];
        oldToNew.assign(size_t(std::max(0, before[section])), -1);
        newToOld.assign(size_t(std::max(0, after[section])), -1);
        // oldRow only moves forward, so surviving rows keep their order. With 4 old rows, old row
        // 1 deleted and new row 0 inserted, new rows 1, 2 and 3 pair with old rows 0, 2 and 3.
        int oldRow = 0;
        for (int newRow = 0; newRow < int(newToOld.size()); ++newRow) {
            if (m_inserted.count({int(section), newRow}))
                continue;
            while (oldRow < int(oldToNew.size()) && m_deleted.count({int(section), oldRow}))
                ++oldRow;
            // The old rows have run out and the remaining new ones keep -1. After a successful
            // validate() the numbers agree and this is not reached.
            if (oldRow >= int(oldToNew.size()))
                break;
            newToOld[size_t(newRow)] = oldRow;
            oldToNew[size_t(oldRow)] = newRow;
            ++oldRow;
        }
    }
    return mapping;
}

std::optional<TableViewRowAnimation> TableUpdate::insertion(const IndexPath& indexPath) const {
    const auto it = m_inserted.find(indexPath);
    return it == m_inserted.end() ? std::nullopt : std::optional(it->second);
}

std::optional<TableViewRowAnimation> TableUpdate::deletion(const IndexPath& indexPath) const {
    const auto it = m_deleted.find(indexPath);
    return it == m_deleted.end() ? std::nullopt : std::optional(it->second);
}
