/*
 * Passes the table's own heights back unchanged, so an automaticDimension header height reaches
 * the caller as that marker, not as pixels.
 */
#include "platform/ui/TableViewDelegate.h"

#include "platform/ui/TableView.h"

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    return tableView.rowHeight();
}

double TableViewDelegate::heightForHeaderInSection(TableView& tableView, int) {
    return tableView.sectionHeaderHeight();
}

double TableViewDelegate::heightForFooterInSection(TableView& tableView, int) {
    return tableView.sectionFooterHeight();
}
