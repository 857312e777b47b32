/*
 * Feeds a real TableView from in-memory lists and records what the table asks for and reports, so
 * tests can compare both with the widgets on screen. A test fills the lists, flags and height
 * callbacks, then calls show(), after which the table pulls its content through the data source
 * and delegate overrides. Cells, headers and footers are dequeued from the table by identifier and
 * labelled again at each request. The checking helpers turn content coordinates into widget
 * geometry.
 */
#include "tests/platform/ui/TableFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

TableFixture::TableFixture(TableView::Style style, QSize size)
    : window(std::make_unique<QWidget>()) {
    window->resize(size);
    table = new TableView(style, window.get());
    table->setObjectName(QStringLiteral("table"));
    table->setGeometry(QRect(QPoint(), size));
    // Counts only cells built anew, so cellsMade staying below cellRequests shows reuse. The
    // callback captures the fixture and must not run after it is gone.
    table->registerCellClass(QStringLiteral("Cell"), [this](const QString& identifier) {
        ++cellsMade;
        return new TableViewCell(identifier);
    });
    table->registerHeaderFooterClass<TableViewHeaderFooterView>(QStringLiteral("Header"));
    table->setDataSource(this);
    table->setDelegate(this);
}

TableFixture::~TableFixture() {
    // Runs before the members are destroyed, so the table goes while the lists and callbacks still
    // exist. Left to member order, window would outlive them, being declared earlier. A table
    // given another parent beforehand survives this.
    window.reset();
}

// Does not tell the table, so show() or reloadData() has to follow. {2, 0, 1} gives 0.0 and 0.1,
// an empty section 1, then 2.0.
void TableFixture::setCounts(const std::vector<int>& counts) {
    rows.clear();
    for (size_t section = 0; section < counts.size(); ++section) {
        QStringList texts;
        for (int row = 0; row < counts[section]; ++row)
            texts.append(QStringLiteral("%1.%2").arg(section).arg(row));
        rows.push_back(texts);
    }
}

void TableFixture::show() {
    window->show();
    table->reloadData();
}

int TableFixture::numberOfSectionsInTableView(TableView&) {
    return int(rows.size());
}

int TableFixture::numberOfRowsInSection(TableView&, int section) {
    // No range check: section must lie between 0 and rows.size() - 1.
    return int(rows[size_t(section)].size());
}

TableViewCell* TableFixture::cellForRowAtIndexPath(TableView& tableView,
                                                   const IndexPath& indexPath) {
    ++cellRequests;
    TableViewCell* cell =
        tableView.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"), indexPath);
    // A reused cell still has the name and text of its former row, so both are set on every
    // request.
    cell->setObjectName(QStringLiteral("cell-%1-%2").arg(indexPath.section).arg(indexPath.row));
    cell->textLabel()->setText(rows[size_t(indexPath.section)][indexPath.row]);
    return cell;
}

QString TableFixture::titleForHeaderInSection(TableView&, int section) {
    // value() gives an empty string past the end, so headers may be shorter than rows.
    return headers.value(section);
}

QStringList TableFixture::sectionIndexTitlesForTableView(TableView&) {
    return indexTitles;
}

int TableFixture::sectionForSectionIndexTitle(TableView&, const QString& title, int) {
    // The first match, or -1 if there is none. It counts in headers, so it can lie past the last
    // section when headers is longer than rows.
    return int(headers.indexOf(title));
}

double TableFixture::heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    // An empty std::function tests false and would throw if called, so the default answers
    // instead.
    return rowHeight ? rowHeight(indexPath)
                     : TableViewDelegate::heightForRowAtIndexPath(tableView, indexPath);
}

double TableFixture::heightForHeaderInSection(TableView& tableView, int section) {
    return headerHeight ? headerHeight(section)
                        : TableViewDelegate::heightForHeaderInSection(tableView, section);
}

double TableFixture::heightForFooterInSection(TableView& tableView, int section) {
    return footerHeight ? footerHeight(section)
                        : TableViewDelegate::heightForFooterInSection(tableView, section);
}

QWidget* TableFixture::headerFooterView(TableView& tableView, const QString& name) {
    TableViewHeaderFooterView* view =
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(QStringLiteral("Header"));
    // Headers and footers share one identifier, so a dequeued view may bear another name.
    view->setObjectName(name);
    return view;
}

QWidget* TableFixture::viewForHeaderInSection(TableView& tableView, int section) {
    return customHeaders ? headerFooterView(tableView, QStringLiteral("header-%1").arg(section))
                         : nullptr;
}

QWidget* TableFixture::viewForFooterInSection(TableView& tableView, int section) {
    return footers ? headerFooterView(tableView, QStringLiteral("footer-%1").arg(section))
                   : nullptr;
}

void TableFixture::didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    selected.append(indexPath);
}

void TableFixture::didDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    deselected.append(indexPath);
}

QRect TableFixture::onScreen(const QRectF& rect) const {
    const double offset = table->contentOffset().y();
    // Edges are rounded, not sizes, so neighbours meet without a gap: 10.4 to 30.6 becomes 10 to
    // 31, and a row starting at 30.6 starts at 31 too.
    const int top = int(std::round(rect.top() - offset));
    const int bottom = int(std::round(rect.bottom() - offset));
    const int left = int(std::round(rect.left()));
    const int right = int(std::round(rect.right()));
    return {left, top, right - left, bottom - top};
}

void TableFixture::expectRowsInPlace() const {
    for (const IndexPath& path : table->indexPathsForVisibleRows()) {
        TableViewCell* cell = table->cellForRowAtIndexPath(path);
        // Leaves only this function on failure; the calling test goes on.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), rows[size_t(path.section)][path.row])
            << path.section << "." << path.row;
        EXPECT_EQ(cell->geometry(), onScreen(table->rectForRowAtIndexPath(path)))
            << path.section << "." << path.row;
        EXPECT_FALSE(cell->isHidden());
        EXPECT_EQ(View::alpha(cell), 1.0);
    }
}
