#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/IndexPath.h"

#include <QList>

#include <map>
#include <optional>
#include <vector>

// How inserted rows come in and deleted rows go out. Automatic and Middle fade.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// A table's refusals of updates that do not match what its data source now says.
inline const QString TableViewErrorDomain = QStringLiteral("TableViewErrorDomain");
enum TableViewErrorCode : qint64 {
    // A section's rows after the update are not those before, plus the inserted, minus the deleted.
    TableViewErrorInconsistentRowCount = 1,
    // A row outside its section, a section outside the table, or a row given twice.
    TableViewErrorInvalidIndexPath = 2,
    // The number of sections changed: updates insert and delete rows only.
    TableViewErrorSectionCountChanged = 3,
    // endUpdates without a beginUpdates.
    TableViewErrorUnbalancedUpdates = 4,
};

// One batch of row insertions and deletions. Whatever the order of the calls, deleted rows are
// counted before the update and inserted rows after it.
class TableUpdate {
public:
    // Per section, each row's counterpart on the other side of the update; -1 for a row inserted
    // (newToOld) or deleted (oldToNew).
    struct Mapping {
        std::vector<std::vector<int>> oldToNew;
        std::vector<std::vector<int>> newToOld;
    };

    void insertRows(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRows(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation);
    bool isEmpty() const { return m_inserted.empty() && m_deleted.empty() && !m_repeated; }

    // Null when the rows per section after the update follow from those before and the changes.
    Error validate(const std::vector<int>& before, const std::vector<int>& after) const;
    // Only for an update that validated against the same counts.
    Mapping mapping(const std::vector<int>& before, const std::vector<int>& after) const;

    // How the row (after the update) was inserted, or (before it) deleted; none when it was not.
    std::optional<TableViewRowAnimation> insertion(const IndexPath& indexPath) const;
    std::optional<TableViewRowAnimation> deletion(const IndexPath& indexPath) const;

private:
    using Changes = std::map<IndexPath, TableViewRowAnimation>;
    void add(Changes& changes, const QList<IndexPath>& indexPaths, TableViewRowAnimation animation,
             bool inserting);
    static Error checkRange(const Changes& changes, const std::vector<int>& counts,
                            const QString& verb);
    static int countIn(const Changes& changes, int section);

    Changes m_inserted;
    Changes m_deleted;
    // The first row given twice, and whether as an insertion.
    std::optional<std::pair<IndexPath, bool>> m_repeated;
};
