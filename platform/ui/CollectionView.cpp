/*
 * Shows the items of one section as cells inside a scroll view, holding cells only for the rows in
 * view. The layout supplies the content size, the frames and the rows that meet the visible
 * rectangle; a layout pass turns these into cells obtained from the data source. Cells that leave
 * the view wait in queues by identifier, from which the data source can dequeue them. Selection,
 * press and keyboard focus are kept as row numbers rather than in the cells, so they survive
 * scrolling and are applied again when a cell is placed. Taps and keys end in the same selection
 * code, which informs the delegate.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/FocusRing.h"
#include "platform/ui/PointerLists.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcCollection, "qvr.ui.collection")

// Centres this close count as level when the focus looks for its next item.
constexpr qreal kLevel = 0.5;

} // namespace

CollectionView::CollectionView(QWidget* parent)
    : CollectionView(new CollectionViewFlowLayout, parent) {}

CollectionView::CollectionView(CollectionViewFlowLayout* layout, QWidget* parent)
    : ScrollView(parent)
    , m_tap(new TapGestureRecognizer(this))
    , m_focusRing(new FocusRing(contentView())) {
    // Reached by Tab; a tap selects without taking the keyboard's focus.
    setFocusPolicy(Qt::TabFocus);
    // This already runs a whole layout pass, which ends by updating the focus ring, so the ring
    // must exist by now. Later code uses m_layout without a null check, hence the default for a
    // null argument.
    setCollectionViewLayout(layout ? layout : new CollectionViewFlowLayout);
    connect(m_tap, &TapGestureRecognizer::began, this, &CollectionView::tapBegan);
    connect(m_tap, &TapGestureRecognizer::cancelled, this, &CollectionView::tapCancelled);
    connect(m_tap, &TapGestureRecognizer::tapped, this, &CollectionView::tapped);
    // A drag clears the pressed row, so a tap reported afterwards finds no row and selects
    // nothing.
    connect(this, &ScrollView::willBeginDragging, this, &CollectionView::unhighlightPressedItem);
}

CollectionView::~CollectionView() {
    // Nothing is asked or told while the cells go.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

// Takes ownership of the layout: the old one is deleted and the new one becomes a child of this
// view. Null or the current layout changes nothing.
void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout* layout) {
    if (!layout || layout == m_layout)
        return;
    delete m_layout.data();
    m_layout = layout;
    layout->setParent(this);
    layout->setCollectionView(this);
    layoutDidChange();
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

// Item sizes may come from the delegate, so frames computed with the previous one no longer hold.
// Cells already in view are kept and placed anew.
void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    m_delegate = delegate;
    m_layout->invalidateLayout();
    layoutSubviews();
}

// A second factory for the same identifier replaces the first, but cells already waiting in that
// queue are still handed out.
void CollectionView::registerCellFactory(const QString& identifier, CellFactory factory) {
    m_factories.insert(identifier, std::move(factory));
}

// Takes the cell queued last, skipping entries whose cell has been destroyed, and calls the
// factory when the queue runs out. Returns null, with a warning, if there is no factory or it
// makes nothing.
CollectionViewCell*
CollectionView::dequeueReusableCellWithReuseIdentifier(const QString& identifier,
                                                       const IndexPath& indexPath) {
    QList<QPointer<CollectionViewCell>>& queue = m_reusable[identifier];
    while (!queue.isEmpty()) {
        CollectionViewCell* cell = queue.takeLast();
        if (!cell)
            continue;
        // The cell still carries the state of its former row; placeCell sets the state of the new
        // one.
        cell->setSelected(false);
        cell->setHighlighted(false);
        cell->prepareForReuse();
        return cell;
    }
    const CellFactory factory = m_factories.value(identifier);
    CollectionViewCell* cell = factory ? factory() : nullptr;
    if (!cell) {
        qCWarning(lcCollection) << "no cell registered for" << identifier << "at row"
                                << indexPath.row;
        return nullptr;
    }
    // recycle reads this identifier to find the queue the cell goes back to.
    cell->setReuseIdentifier(identifier);
    // A new cell stays hidden until placeCell has given it a frame.
    cell->hide();
    cell->setParent(contentView());
    return cell;
}

// Recycles all cells before the pass, so each row in view is requested again. Selection and press
// are dropped without telling the delegate, as row numbers may now mean other items. A focused row
// past the end moves to the last one: with 7 focused and 4 items left it becomes 3, and with none
// left -1.
void CollectionView::reloadData() {
    m_count = m_dataSource ? std::max(0, m_dataSource->numberOfItemsInSection(*this, 0)) : 0;
    recycleAll();
    m_selected.clear();
    m_pressedRow = -1;
    if (m_focusedRow >= m_count)
        m_focusedRow = m_count - 1;
    m_layout->invalidateLayout();
    layoutSubviews();
}

int CollectionView::numberOfItemsInSection(int section) const {
    return section == 0 ? m_count : 0;
}

QSizeF CollectionView::sizeForItemAtIndexPath(const IndexPath& indexPath, const QSizeF& fallback) {
    if (m_delegate) {
        if (const std::optional<QSizeF> size = m_delegate->sizeForItemAtIndexPath(*this, indexPath))
            return *size;
    }
    return fallback;
}

void CollectionView::layoutDidChange() {
    // The first item in view stays at the start, whichever way the items now flow.
    const QList<IndexPath> visible = indexPathsForVisibleItems();
    // The visible rows had to be read before this point, because the pass below rewrites them for
    // the new frames.
    m_layout->invalidateLayout();
    layoutSubviews();
    if (!visible.isEmpty())
        scrollToItemAtIndexPath(visible.first(), ScrollPosition::Start, false);
    else
        setContentOffset({});
}

// A call that arrives during a pass, for instance from a data source that reloads while asked for
// a cell, only requests another round. Running it nested would change m_visible in the middle of
// the loops over it. The rounds go on until one passes without a request.
void CollectionView::layoutSubviews() {
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    do {
        m_layoutAgain = false;
        // A layout that is not prepared needs no question about the new bounds, as there is
        // nothing to discard.
        if (m_layout->isPrepared() &&
            m_layout->shouldInvalidateLayoutForBoundsChange(visibleRect()))
            m_layout->invalidateLayout();
        setContentSize(m_layout->collectionViewContentSize());
        updateVisibleCells();
    } while (m_layoutAgain);
    m_inLayout = false;
}

// Recycles the rows that left before requesting new ones, so their cells can be reused in the same
// pass. When the view moves from rows 0 to 5 to rows 2 to 7, the cells of 0 and 1 are queued in
// time to serve 6 and 7. Without a data source no row is wanted and all cells go.
void CollectionView::updateVisibleCells() {
    std::set<int> wanted;
    if (m_dataSource) {
        for (const IndexPath& indexPath : m_layout->indexPathsForItemsInRect(visibleRect()))
            wanted.insert(indexPath.row);
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // An entry whose cell was destroyed elsewhere is dropped too, so that its row is requested
        // again below.
        if (!it->second || !wanted.count(it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const int row : wanted) {
        CollectionViewCell* cell = visibleCell(row);
        // The data source is checked on each turn because the previous request ran its code, which
        // may have removed it.
        if (!cell && m_dataSource) {
            cell = m_dataSource->cellForItemAtIndexPath(*this, IndexPath::indexPathForRow(row, 0));
            // The row stays empty and, having no entry in m_visible, is requested again in the
            // next pass.
            if (!cell)
                continue;
            m_visible[row] = cell;
        }
        // Cells that were already in view are placed as well, since their frames may have changed.
        placeCell(row, cell);
    }
    updateFocusRing();
}

void CollectionView::placeCell(int row, CollectionViewCell* cell) {
    if (cell->parentWidget() != contentView())
        cell->setParent(contentView());
    cell->setGeometry(
        m_layout->frameForItemAtIndexPath(IndexPath::indexPathForRow(row, 0)).toRect());
    cell->setSelected(m_selected.count(row) > 0);
    cell->setHighlighted(row == m_pressedRow);
    cell->show();
}

// Hides the cell and queues it under its identifier; null is ignored.
void CollectionView::recycle(CollectionViewCell* cell) {
    if (!cell)
        return;
    cell->hide();
    const QString identifier = cell->reuseIdentifier();
    // A cell the data source made itself comes from no queue and goes back to none.
    if (identifier.isEmpty() || !m_factories.contains(identifier)) {
        // Deletion waits for the event loop, so a call still running inside the cell can return
        // first.
        cell->deleteLater();
        return;
    }
    m_reusable[identifier].append(cell);
}

void CollectionView::recycleAll() {
    for (auto& [row, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
}

CollectionViewCell* CollectionView::visibleCell(int row) const {
    const auto it = m_visible.find(row);
    return it == m_visible.end() ? nullptr : it->second.data();
}

CollectionViewCell* CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    return indexPath.section == 0 ? visibleCell(indexPath.row) : nullptr;
}

// Entries of destroyed cells hold null, so the check on the argument keeps a null cell from
// matching one of them.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (const auto& [row, visible] : m_visible) {
        if (cell && visible == cell)
            return IndexPath::indexPathForRow(row, 0);
    }
    return std::nullopt;
}

std::optional<IndexPath>
CollectionView::indexPathForItemAtPoint(const QPointF& contentPoint) const {
    // The probe gets some area because QRectF treats a rectangle without width as intersecting
    // nothing. It can touch a neighbour: at x 99.8 it reaches 100.3 and meets an item starting at
    // 100, which the exact test below rejects.
    const QRectF probe(contentPoint, QSizeF(kLevel, kLevel));
    for (const IndexPath& indexPath : m_layout->indexPathsForItemsInRect(probe)) {
        if (m_layout->frameForItemAtIndexPath(indexPath).contains(contentPoint))
            return indexPath;
    }
    return std::nullopt;
}

QList<CollectionViewCell*> CollectionView::visibleCells() const {
    return aliveValues(m_visible);
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    QList<IndexPath> indexPaths;
    for (const int row : keysOfAlive(m_visible))
        indexPaths.append(IndexPath::indexPathForRow(row, 0));
    return indexPaths;
}

QRectF CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) const {
    return m_layout->frameForItemAtIndexPath(indexPath);
}

void CollectionView::setAllowsSelection(bool allows) {
    m_allowsSelection = allows;
    if (allows)
        return;
    unhighlightPressedItem();
    // Loops over a copy, since setSelectedRow erases from m_selected.
    for (const int row : std::set<int>(m_selected))
        setSelectedRow(row, false);
}

// Works for rows out of view too: the set is the record, and placeCell passes it on once the row
// has a cell. The delegate is not told here.
void CollectionView::setSelectedRow(int row, bool selected) {
    if (selected)
        m_selected.insert(row);
    else
        m_selected.erase(row);
    if (CollectionViewCell* cell = visibleCell(row))
        cell->setSelected(selected);
}

// Selection from code: replaces any other selection without telling the delegate, unlike
// selectByUser. With the position None it selects without scrolling.
void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool animated,
                                           ScrollPosition position) {
    if (!m_allowsSelection || indexPath.section != 0 || !isValidRow(indexPath.row))
        return;
    for (const int row : std::set<int>(m_selected)) {
        if (row != indexPath.row)
            setSelectedRow(row, false);
    }
    setSelectedRow(indexPath.row, true);
    scrollToItemAtIndexPath(indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    if (indexPath.section == 0)
        setSelectedRow(indexPath.row, false);
}

QList<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    QList<IndexPath> indexPaths;
    for (const int row : m_selected)
        indexPaths.append(IndexPath::indexPathForRow(row, 0));
    return indexPaths;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, ScrollPosition position,
                                             bool animated) {
    if (position == ScrollPosition::None || indexPath.section != 0 || !isValidRow(indexPath.row))
        return;
    const QRectF frame = m_layout->frameForItemAtIndexPath(indexPath);
    if (position == ScrollPosition::Visible) {
        scrollRectToVisible(frame, animated);
        return;
    }
    const bool vertical =
        m_layout->scrollDirection() == CollectionViewFlowLayout::ScrollDirection::Vertical;
    const QMarginsF inset = m_layout->sectionInset();
    const qreal view = vertical ? height() : width();
    // At the start or the end the section's inset stays in view beside the item.
    qreal along = vertical ? frame.top() - inset.top() : frame.left() - inset.left();
    // For a vertical view 400 high, insets of 10 and an item from 600 to 700, Start gives 590,
    // Center 650 - 200 = 450 and End 710 - 400 = 310.
    if (position == ScrollPosition::Center)
        along = (vertical ? frame.center().y() : frame.center().x()) - view / 2;
    else if (position == ScrollPosition::End)
        along = (vertical ? frame.bottom() + inset.bottom() : frame.right() + inset.right()) - view;
    // The offset across the scroll direction stays as it is.
    const QPointF offset =
        vertical ? QPointF(contentOffset().x(), along) : QPointF(along, contentOffset().y());
    setContentOffset(offset, animated);
}

void CollectionView::tapBegan(const QPointF& location) {
    m_pressedRow = -1;
    // A touch that stops a moving list only stops it.
    if (!m_allowsSelection || isDecelerating() || isAnimatingScroll())
        return;
    // The tap's location is relative to the view while frames are relative to the content: y 30
    // with an offset of 200 means 230.
    const std::optional<IndexPath> indexPath = indexPathForItemAtPoint(location + contentOffset());
    if (!indexPath || !visibleCell(indexPath->row))
        return;
    m_pressedRow = indexPath->row;
    visibleCell(m_pressedRow)->setHighlighted(true);
    if (m_delegate)
        m_delegate->didHighlightItemAtIndexPath(*this, *indexPath);
}

void CollectionView::tapCancelled() {
    unhighlightPressedItem();
}

void CollectionView::unhighlightPressedItem() {
    if (m_pressedRow < 0)
        return;
    // Cleared before the delegate is called, so a further call, be it from the delegate or from a
    // drag after a cancelled tap, does nothing.
    const int row = std::exchange(m_pressedRow, -1);
    if (CollectionViewCell* cell = visibleCell(row))
        cell->setHighlighted(false);
    if (m_delegate && isValidRow(row))
        m_delegate->didUnhighlightItemAtIndexPath(*this, IndexPath::indexPathForRow(row, 0));
}

// Selects the row pressed when the tap began, whatever the location of its end. The row is copied
// first because removing the highlight clears it.
void CollectionView::tapped(const QPointF&) {
    const int row = m_pressedRow;
    if (row < 0)
        return;
    unhighlightPressedItem();
    selectByUser(row);
}

// The delegate hears of each deselected row before the new selection. With 2 selected, choosing 5
// reports 2 deselected and then 5 selected; choosing 5 again reports just its selection.
void CollectionView::selectByUser(int row) {
    if (!m_allowsSelection || !isValidRow(row))
        return;
    for (const int other : std::set<int>(m_selected)) {
        if (other == row)
            continue;
        setSelectedRow(other, false);
        if (m_delegate)
            m_delegate->didDeselectItemAtIndexPath(*this, IndexPath::indexPathForRow(other, 0));
    }
    setSelectedRow(row, true);
    if (m_delegate)
        m_delegate->didSelectItemAtIndexPath(*this, IndexPath::indexPathForRow(row, 0));
}

std::optional<IndexPath> CollectionView::focusedItem() const {
    if (!isValidRow(m_focusedRow))
        return std::nullopt;
    return IndexPath::indexPathForRow(m_focusedRow, 0);
}

void CollectionView::setFocusedItem(const IndexPath& indexPath) {
    if (indexPath.section != 0 || !isValidRow(indexPath.row))
        return;
    m_focusedRow = indexPath.row;
    // Scrolls first and without animation, because the ring and the accessibility event below need
    // the item's cell.
    scrollToItemAtIndexPath(indexPath, ScrollPosition::Visible, false);
    updateFocusRing();
    if (CollectionViewCell* cell = visibleCell(m_focusedRow); cell && hasFocus()) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// Compares the centres of the layout's frames, so items without a cell can be reached as well.
// Without a focused item, the first key press goes to the first visible one, whatever its
// direction.
void CollectionView::moveFocus(int key) {
    if (m_count == 0)
        return;
    if (!isValidRow(m_focusedRow)) {
        const QList<IndexPath> visible = indexPathsForVisibleItems();
        setFocusedItem(visible.isEmpty() ? IndexPath::indexPathForRow(0, 0) : visible.first());
        return;
    }
    // The nearest item in the key's direction: the closest line first, then the closest across.
    const QPointF from = m_layout->frameForItemAtIndexPath(focusedItem().value()).center();
    int best = -1;
    qreal bestAlong = std::numeric_limits<qreal>::max();
    qreal bestAcross = std::numeric_limits<qreal>::max();
    for (int row = 0; row < m_count; ++row) {
        const QPointF to =
            m_layout->frameForItemAtIndexPath(IndexPath::indexPathForRow(row, 0)).center();
        const QPointF delta = to - from;
        qreal along = 0;
        qreal across = 0;
        switch (key) {
        case Qt::Key_Left:
            along = -delta.x(), across = std::abs(delta.y());
            break;
        case Qt::Key_Right:
            along = delta.x(), across = std::abs(delta.y());
            break;
        case Qt::Key_Up:
            along = -delta.y(), across = std::abs(delta.x());
            break;
        default:
            along = delta.y(), across = std::abs(delta.x());
            break;
        }
        // Leaves out the focused item itself, items on its own line and those behind it.
        if (along <= kLevel)
            continue;
        // In a grid of three columns with items 100 wide and high, Down from row 1 at (150, 50)
        // first takes row 3, 100 along and 100 across. Row 4 is level with it but 0 across, so it
        // wins; row 7 is 200 along and loses. On a full tie the lower row stays.
        const bool level = std::abs(along - bestAlong) <= kLevel;
        if ((!level && along < bestAlong) || (level && across < bestAcross)) {
            best = row;
            bestAlong = along;
            bestAcross = across;
        }
    }
    // With nothing in that direction the focus stays where it is.
    if (best >= 0)
        setFocusedItem(IndexPath::indexPathForRow(best, 0));
}

void CollectionView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        moveFocus(event->key());
        // Arrow keys are consumed even when the focus cannot move, so they do not reach the scroll
        // view.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isValidRow(m_focusedRow)) {
            selectByUser(m_focusedRow);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    ScrollView::keyPressEvent(event);
}

// Arriving without a valid focused row picks the first visible item, or row 0 if none is visible.
// An earlier focused row is kept and scrolled back into view.
void CollectionView::focusInEvent(QFocusEvent* event) {
    ScrollView::focusInEvent(event);
    if (!isValidRow(m_focusedRow) && m_count > 0) {
        const QList<IndexPath> visible = indexPathsForVisibleItems();
        m_focusedRow = visible.isEmpty() ? 0 : visible.first().row;
    }
    if (isValidRow(m_focusedRow))
        setFocusedItem(IndexPath::indexPathForRow(m_focusedRow, 0));
}

void CollectionView::focusOutEvent(QFocusEvent* event) {
    ScrollView::focusOutEvent(event);
    updateFocusRing();
}

// Runs at the end of each layout round as well as on focus changes, so the ring follows the
// focused row's current cell. It receives null while the view lacks keyboard focus or the row has
// no cell.
void CollectionView::updateFocusRing() {
    CollectionViewCell* cell = hasFocus() ? visibleCell(m_focusedRow) : nullptr;
    m_focusRing->showAround(cell);
}
