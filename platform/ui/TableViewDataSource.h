#pragma once

#include "platform/foundation/IndexPath.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TableView;
class TableViewCell;

// What a TableView shows. A table asks for the cells of visible rows only, and holds its data
// source weakly: once the data source is destroyed the table shows nothing.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // Usually a cell dequeued from the table; the table owns whatever it gets.
    virtual TableViewCell* cellForRowAtIndexPath(TableView& tableView,
                                                 const IndexPath& indexPath) = 0;
    // A null text: the section has no title.
    virtual QString titleForHeaderInSection(TableView& tableView, int section) { return {}; }

    // The titles of the section index down the right edge; none: no index.
    virtual QStringList sectionIndexTitlesForTableView(TableView& tableView) { return {}; }
    // The section a touched index title jumps to; one outside the table jumps nowhere.
    virtual int sectionForSectionIndexTitle(TableView& tableView, const QString& title,
                                            int atIndex) {
        return atIndex;
    }

    // Destroyed with the data source.
    const QObject* lifetimeContext() const { return &m_lifetime; }

private:
    QObject m_lifetime;
};
