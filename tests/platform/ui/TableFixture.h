#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include "tests/support/ManualTimeSource.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// A table over plain lists of texts, shown in a window of its own on the manual clock. Rows are
// "cell S.R" cells (objectName "cell-S-R") from the identifier "Cell"; sections with a header
// text get a plain header (or, with customHeaders, a "Header" view named "header-S").
class TableFixture : public TableViewDataSource, public TableViewDelegate {
public:
    explicit TableFixture(TableView::Style style = TableView::Style::Plain,
                          QSize size = {320, 440});
    ~TableFixture() override;

    // Sections of the given row counts, rows titled "S.R".
    void setCounts(const std::vector<int>& counts);
    void show();

    int numberOfSectionsInTableView(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    QString titleForHeaderInSection(TableView& tableView, int section) override;
    QStringList sectionIndexTitlesForTableView(TableView& tableView) override;
    int sectionForSectionIndexTitle(TableView& tableView, const QString& title,
                                    int atIndex) override;

    double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView& tableView, int section) override;
    double heightForFooterInSection(TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView& tableView, int section) override;
    QWidget* viewForFooterInSection(TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // The geometry a widget on screen has for a rect in content coordinates.
    QRect onScreen(const QRectF& rect) const;
    // Expects every row on screen to show its own text, opaque, where the table says it is.
    void expectRowsInPlace() const;

    ManualTimeSource time;
    std::unique_ptr<QWidget> window;
    TableView* table = nullptr;

    std::vector<QStringList> rows;
    QStringList headers;
    QStringList indexTitles;
    // Unset: the table's own heights.
    std::function<double(const IndexPath&)> rowHeight;
    std::function<double(int)> headerHeight;
    std::function<double(int)> footerHeight;
    bool customHeaders = false;
    bool footers = false;

    int cellsMade = 0;
    int cellRequests = 0;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;

private:
    QWidget* headerFooterView(TableView& tableView, const QString& name);
};
