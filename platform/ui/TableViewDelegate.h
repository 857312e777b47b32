#pragma once

#include "platform/foundation/IndexPath.h"

#include <QObject>

class QWidget;
class TableView;

// How a TableView sizes its rows, headers and footers and what it tells about selection. Every
// method is optional; the heights default to the table's own. The table holds its delegate
// weakly, like its data source.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    virtual double heightForHeaderInSection(TableView& tableView, int section);
    virtual double heightForFooterInSection(TableView& tableView, int section);

    // Usually a view dequeued from the table; the table owns whatever it gets, and deletes a view
    // without a reuse identifier once it leaves the screen. None: the table's own plain header
    // when the section has a title, else nothing.
    virtual QWidget* viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView& tableView, int section) { return nullptr; }

    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}

    // Destroyed with the delegate.
    const QObject* lifetimeContext() const { return &m_lifetime; }

private:
    QObject m_lifetime;
};
