/*
 * Keeps one cell per row index and stacks the cells under a header. A reload asks the source for
 * the header and the row count, drops surplus cells and then has the source fill each row; the
 * source calls back into dequeueReusableCellWithIdentifier, which makes a cell that is still
 * missing. Without a source a reload does nothing.
 */
#include "screens/settings/QVRSettingsMenuTableView.h"

#include "screens/settings/QVRSettingsMenuCell.h"

#include <cmath>

QVRSettingsMenuTableView::QVRSettingsMenuTableView(QWidget* parent)
    : View(parent) {}

void QVRSettingsMenuTableView::reloadData() {
    if (!m_source)
        return;
    delete m_header;
    m_headerHeight = int(std::lround(m_source->heightForHeaderInSection(0)));
    m_header = m_source->viewForHeaderInSection(0);
    if (m_header) {
        m_header->setParent(this);
        m_header->show();
    }
    const int rows = std::max(0, m_source->numberOfRowsInSection(0));
    while (m_cells.size() > rows)
        delete m_cells.takeLast().data();
    if (m_selected && m_selected->row >= rows)
        m_selected.reset();
    // The returned cell is ignored: a row shows up because the source dequeues it, which stores
    // the cell in m_cells.
    for (int row = 0; row < rows; ++row)
        m_source->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
    layoutRows();
}

QVRSettingsMenuCell*
QVRSettingsMenuTableView::dequeueReusableCellWithIdentifier(const QString& identifier,
                                                            const IndexPath& indexPath) {
    if (indexPath.section != 0 || indexPath.row < 0)
        return nullptr;
    // Null entries fill the gap: asking for row 3 of an empty list makes four slots, and just the
    // last gets a cell.
    while (m_cells.size() <= indexPath.row)
        m_cells.append(nullptr);
    QPointer<QVRSettingsMenuCell>& cell = m_cells[indexPath.row];
    if (!cell) {
        cell = new QVRSettingsMenuCell(this);
        cell->setObjectName(identifier + QString::number(indexPath.row));
        const int row = indexPath.row;
        connect(cell, &QVRSettingsMenuCell::tapped, this,
                [this, row] { tapRowAtIndexPath(IndexPath::indexPathForRow(row, 0)); });
        cell->show();
    }
    return cell;
}

QVRSettingsMenuCell*
QVRSettingsMenuTableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= m_cells.size())
        return nullptr;
    return m_cells.at(indexPath.row);
}

void QVRSettingsMenuTableView::selectRowAtIndexPath(const IndexPath& indexPath) {
    if (cellForRowAtIndexPath(indexPath))
        m_selected = indexPath;
}

void QVRSettingsMenuTableView::tapRowAtIndexPath(const IndexPath& indexPath) {
    if (!cellForRowAtIndexPath(indexPath))
        return;
    const std::optional<IndexPath> previous = m_selected;
    // Set before the source is told, so both callbacks already see the new row as selected.
    // Tapping the selected row again skips the deselect but still reports the select.
    m_selected = indexPath;
    if (previous && !(*previous == indexPath) && m_source)
        m_source->didDeselectRowAtIndexPath(*previous);
    if (m_source)
        m_source->didSelectRowAtIndexPath(indexPath);
}

void QVRSettingsMenuTableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutRows();
}

void QVRSettingsMenuTableView::layoutRows() {
    if (m_header)
        m_header->setGeometry(0, 0, width(), m_headerHeight);
    // With a header of 44 the rows start at 44 and 88; an empty slot takes no height.
    int y = m_headerHeight;
    for (QVRSettingsMenuCell* cell : m_cells) {
        if (!cell)
            continue;
        cell->setGeometry(0, y, width(), rowHeight);
        y += rowHeight;
    }
}
