/*
 * Shows the sections and rows of a data source in a scrolling viewport, with widgets only for
 * items in view or still moving. Scrolling, resizing, reloading and update animations all lead to
 * layoutItems(), which compares the wanted items with m_shown, recycles the surplus, has missing
 * widgets made and places them all. endUpdates() checks a batch against the data source, which
 * must already hold the new rows, and animates from the old places to the new. Drags arrive from a
 * QScroller through eventFilter(); other scrolling goes through setContentOffset(). Generation
 * counters silence animations that have been overtaken.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SectionIndexView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScroller>
#include <QScrollerProperties>
#include <QWheelEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

const QString kPlainHeaderIdentifier = QStringLiteral("TableView.plainHeader");
// One notch of a wheel (120 units) scrolls this far.
constexpr double kWheelNotch = 60;
constexpr double kUpdateDuration = Animation::slideDuration;
constexpr double kHighlightDelay = 0.1;

// NaN and infinity are caught along with negative heights, since a single one would spoil all the
// sums after it in TableGeometry. The upper limit is the largest size Qt allows a widget.
double sanitizedHeight(double height) {
    if (!std::isfinite(height) || height <= 0)
        return 0;
    return std::min(height, double(QWIDGETSIZE_MAX));
}

double lerp(double from, double to, double progress) {
    return from + (to - from) * progress;
}

QRectF lerp(const QRectF& from, const QRectF& to, double progress) {
    return {lerp(from.x(), to.x(), progress), lerp(from.y(), to.y(), progress),
            lerp(from.width(), to.width(), progress), lerp(from.height(), to.height(), progress)};
}

// The row after an update of a row before it; -1 when deleted or not in the table.
int newRowOf(const TableUpdate::Mapping& mapping, const IndexPath& indexPath) {
    const auto& oldToNew = mapping.oldToNew;
    if (indexPath.section < 0 || indexPath.section >= int(oldToNew.size()))
        return -1;
    const std::vector<int>& rows = oldToNew[size_t(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= int(rows.size()))
        return -1;
    return rows[size_t(indexPath.row)];
}

// Where an inserted row comes in from, or a deleted one goes to.
QRectF slid(const QRectF& rect, TableViewRowAnimation animation) {
    switch (animation) {
    case TableViewRowAnimation::Top:
        return rect.translated(0, -rect.height());
    case TableViewRowAnimation::Bottom:
        return rect.translated(0, rect.height());
    case TableViewRowAnimation::Left:
        return rect.translated(-rect.width(), 0);
    case TableViewRowAnimation::Right:
        return rect.translated(rect.width(), 0);
    // The fading kinds stay in place; the callers take care of the alpha and deal with None before
    // they ask.
    default:
        return rect;
    }
}

TableViewHeaderFooterView* makePlainHeader(const QString& identifier) {
    auto* header = new TableViewHeaderFooterView(identifier);
    // The last value is the alpha, 240 of 255: a floating header lies over the rows that scroll
    // under it.
    header->setBackgroundColor(QColor(0x3a, 0x3d, 0x40, 0xf0));
    Label* label = header->textLabel();
    label->setTextColor(Qt::white);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return header;
}

} // namespace

TableView::TableView(Style style, QWidget* parent)
    : View(parent)
    , m_style(style)
    , m_viewport(new QWidget(this))
    , m_index(new SectionIndexView(this))
    , m_scroller(nullptr) {
    setFocusPolicy(Qt::StrongFocus);
    m_viewport->setObjectName(QStringLiteral("tableViewport"));
    // The scroller's events and the wheel arrive at the viewport, not at the table, and are
    // answered in eventFilter().
    m_viewport->installEventFilter(this);
    m_index->hide();
    connect(m_index, &SectionIndexView::titleTouched, this, &TableView::indexTouched);

    QScroller::grabGesture(m_viewport, QScroller::LeftMouseButtonGesture);
    m_scroller = QScroller::scroller(m_viewport);
    QScrollerProperties properties = m_scroller->scrollerProperties();
    // Bouncing at the ends even when everything fits is what lets a short list be pulled.
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    // Presses reach rows and headers at once, with their moves: a press the scroller holds back
    // is replayed at the release's position, so a drag would look like a tap. A drag that
    // starts scrolling takes the press back (scrollerStateChanged).
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    m_scroller->setScrollerProperties(properties);
    connect(m_scroller, &QScroller::stateChanged, this, &TableView::scrollerStateChanged);

    // The built-in header goes through the same registry as the caller's own classes, so it is
    // pooled and reused like them when makeHeader() asks for it by this name.
    registerHeaderFooterClass(kPlainHeaderIdentifier, makePlainHeader);
}

TableView::~TableView() {
    // A callback of an animation still running compares its generation with these counters and
    // returns at that first check.
    ++m_rowGeneration;
    ++m_scrollGeneration;
    if (m_highlightTimer)
        m_highlightTimer->invalidate();
    // Children go after this object's members: nothing they do on the way may reach them.
    disconnect(m_scroller, nullptr, this, nullptr);
    if (m_refreshControl)
        disconnect(m_refreshControl, nullptr, this, nullptr);
    m_viewport->removeEventFilter(this);
    for (auto& [key, shown] : m_shown) {
        if (shown.widget)
            shown.widget->removeEventFilter(this);
    }
}

// Data source and delegate.

bool TableView::hasDataSource() const {
    // The raw pointer alone cannot show that its object is gone, so the lifetime context taken in
    // setDataSource() has to be set as well. Callers ask this before each use instead of keeping
    // the pointer.
    return m_dataSource && m_dataSourceLifetime;
}

bool TableView::hasDelegate() const {
    return m_delegate && m_delegateLifetime;
}

TableViewDataSource* TableView::dataSource() const {
    return hasDataSource() ? m_dataSource : nullptr;
}

// Loads nothing by itself. Before the first load the next layoutItems() reloads once a data source
// is there; after it, the caller has to call reloadData().
void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    m_dataSourceLifetime = dataSource ? dataSource->lifetimeContext() : nullptr;
}

TableViewDelegate* TableView::delegate() const {
    return hasDelegate() ? m_delegate : nullptr;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->lifetimeContext() : nullptr;
}

// Takes effect at the next measure(), and only where no delegate gives the height.
void TableView::setRowHeight(double height) {
    m_rowHeight = sanitizedHeight(height);
}

void TableView::setSectionHeaderHeight(double height) {
    // automaticDimension has to pass unchanged, because headerHeightFor() compares against it and
    // sanitizing could turn it into an ordinary height.
    m_sectionHeaderHeight = height == automaticDimension ? height : sanitizedHeight(height);
}

void TableView::setSectionFooterHeight(double height) {
    m_sectionFooterHeight = sanitizedHeight(height);
}

std::vector<int> TableView::rowCountsFromDataSource() {
    if (!hasDataSource())
        return {};
    const int sections = std::max(0, m_dataSource->numberOfSectionsInTableView(*this));
    std::vector<int> counts;
    counts.reserve(size_t(sections));
    // The data source is checked again in each round, since it may go away during one of its own
    // calls.
    for (int section = 0; section < sections && hasDataSource(); ++section)
        counts.push_back(std::max(0, m_dataSource->numberOfRowsInSection(*this, section)));
    // Sections left unasked count as empty, so the result still has one entry for each section.
    counts.resize(size_t(sections), 0);
    return counts;
}

double TableView::headerHeightFor(int section) {
    const double height = hasDelegate() ? m_delegate->heightForHeaderInSection(*this, section)
                                        : m_sectionHeaderHeight;
    // The delegate may answer automaticDimension too. The header then gets the plain height if the
    // section has a title and none if the title is null; an empty title that is not null still
    // gets its space.
    if (height != automaticDimension)
        return sanitizedHeight(height);
    const bool titled =
        hasDataSource() && !m_dataSource->titleForHeaderInSection(*this, section).isNull();
    return titled ? plainHeaderHeight : 0;
}

// Asks the delegate for the height of each row, in view or not, so a reload or an update takes
// time in proportion to the whole table.
TableGeometry TableView::measure(const std::vector<int>& counts) {
    std::vector<TableGeometry::Heights> sections(counts.size());
    for (size_t section = 0; section < counts.size(); ++section) {
        TableGeometry::Heights& heights = sections[section];
        heights.header = headerHeightFor(int(section));
        heights.footer = sanitizedHeight(
            hasDelegate() ? m_delegate->heightForFooterInSection(*this, int(section))
                          : m_sectionFooterHeight);
        // Rows start out with the common height, which stands when there is no delegate or when it
        // goes away during the loop.
        heights.rows.resize(size_t(counts[section]), m_rowHeight);
        if (!hasDelegate())
            continue;
        for (int row = 0; row < counts[section] && hasDelegate(); ++row) {
            heights.rows[size_t(row)] =
                sanitizedHeight(m_delegate->heightForRowAtIndexPath(*this, {int(section), row}));
        }
    }
    return TableGeometry(std::move(sections));
}

int TableView::numberOfRowsInSection(int section) const {
    return m_geometry.numberOfRowsInSection(section);
}

// Reuse.

void TableView::registerCellClass(const QString& identifier, CellFactory factory) {
    // The cast to the common base lets one kind of map serve cells and headers alike. An empty
    // factory is registered as one that makes nothing, and dequeue() then warns.
    m_factories[int(Pool::Cells)].insert(identifier, [factory](const QString& reuse) {
        return static_cast<TableViewReusableView*>(factory ? factory(reuse) : nullptr);
    });
}

void TableView::registerHeaderFooterClass(const QString& identifier, HeaderFooterFactory factory) {
    m_factories[int(Pool::HeadersAndFooters)].insert(identifier, [factory](const QString& reuse) {
        return static_cast<TableViewReusableView*>(factory ? factory(reuse) : nullptr);
    });
}

TableViewReusableView* TableView::dequeue(Pool pool, const QString& identifier) {
    TableViewReusableView* view = nullptr;
    QList<QPointer<TableViewReusableView>>& pooled = m_pools[int(pool)][identifier];
    // A pooled view may have been destroyed in the meantime, which leaves a null pointer; those
    // are dropped until a living view turns up.
    while (!view && !pooled.isEmpty())
        view = pooled.takeLast();
    if (view) {
        view->prepareForReuse();
    } else {
        const ReusableFactory factory = m_factories[int(pool)].value(identifier);
        view = factory ? factory(identifier) : nullptr;
        if (!view) {
            qWarning().noquote() << "TableView: nothing registered for" << identifier;
            return nullptr;
        }
        // The table stamps the identifier itself, so recycle() finds the pool this view was asked
        // from, whatever the factory did with the name.
        view->m_reuseIdentifier = identifier;
        adopt(view);
    }
    // Remembered until the next releaseUnused(), so a view that was asked for but never shown
    // finds its way back into the pool.
    m_dequeued.append(view);
    return view;
}

TableViewCell*
TableView::dequeueReusableCellWithIdentifier(const QString& identifier,
                                             const std::optional<IndexPath>& forIndexPath) {
    auto* cell = static_cast<TableViewCell*>(dequeue(Pool::Cells, identifier));
    if (!cell)
        return nullptr;
    // A reused cell may still look like the row it showed before. makeItem() sets both states for
    // the new row afterwards.
    cell->setSelected(false);
    cell->setHighlighted(false);
    // The cell gets the size of its row ahead of being placed, so the data source can already lay
    // out content for it. A path outside the current geometry leaves the size alone.
    if (forIndexPath && m_geometry.contains(*forIndexPath))
        cell->resize(targetRect({ItemKind::Row, *forIndexPath}).size().toSize());
    return cell;
}

TableViewHeaderFooterView*
TableView::dequeueReusableHeaderFooterViewWithIdentifier(const QString& identifier) {
    return static_cast<TableViewHeaderFooterView*>(dequeue(Pool::HeadersAndFooters, identifier));
}

void TableView::adopt(QWidget* widget) {
    if (widget->parentWidget() != m_viewport) {
        widget->hide();
        widget->setParent(m_viewport);
    }
    // This runs each time a widget is put to use; installing the same filter again does not make
    // it run twice.
    widget->installEventFilter(this);
}

void TableView::recycle(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    // The widget may have been stopped halfway through a fade.
    View::setAlpha(widget, 1);
    auto* view = qobject_cast<TableViewReusableView*>(widget);
    // Without an identifier no pool could find the view again, so it is retired. It is deleted at
    // the end of the layout pass unless makeItem() is handed the same widget once more.
    if (!view || view->reuseIdentifier().isEmpty()) {
        retire(widget);
        return;
    }
    const Pool pool = qobject_cast<TableViewCell*>(view) ? Pool::Cells : Pool::HeadersAndFooters;
    m_pools[int(pool)][view->reuseIdentifier()].append(view);
}

void TableView::retire(QWidget* widget) {
    m_retired.append(widget);
}

void TableView::releaseUnused() {
    // Both lists are swapped out before they are walked. Whatever recycle() retires in the first
    // loop is picked up by the second in the same pass.
    const QList<QPointer<QWidget>> dequeued = std::exchange(m_dequeued, {});
    for (const QPointer<QWidget>& widget : dequeued) {
        // apply() shows what has a place, so a widget still hidden was not used. isHidden() looks
        // at the widget's own state and not at its ancestors, so this holds in a table that is not
        // on screen yet.
        if (widget && widget->isHidden())
            recycle(widget);
    }
    const QList<QPointer<QWidget>> retired = std::exchange(m_retired, {});
    for (const QPointer<QWidget>& widget : retired) {
        // Deletion waits for the event loop, because the widget may still be handling the event
        // that led here.
        if (widget && widget->isHidden())
            widget->deleteLater();
    }
}

// Loading and laying out.

void TableView::reloadData() {
    // The data source or the delegate may ask for a reload while layoutItems() is calling them.
    // m_shown is being walked then, so the reload is queued until that pass is over.
    if (m_inLayout) {
        QMetaObject::invokeMethod(this, &TableView::reloadData, Qt::QueuedConnection);
        return;
    }
    // Has to be set before layoutItems() runs below, which would otherwise start another reload.
    m_loaded = true;
    clearUpdateAnimation();
    for (auto& [key, shown] : m_shown)
        recycle(shown.widget);
    m_shown.clear();
    // The changes collected so far describe rows that are no longer shown. The depth is kept, so
    // an open beginUpdates() still needs its endUpdates().
    m_pendingUpdate = {};
    m_geometry = measure(rowCountsFromDataSource());
    m_index->setTitles(hasDataSource() ? m_dataSource->sectionIndexTitlesForTableView(*this)
                                       : QStringList());
    // The selection is forgotten without a call to the delegate, while the keyboard's row is kept
    // as long as its index path still exists.
    m_selected.reset();
    releasePress();
    if (m_current && !m_geometry.contains(*m_current))
        m_current.reset();
    layoutChrome();
    // A moving scroller has its own idea of the position, so the offset is not changed behind its
    // back: it is made to ask for the range again and gets the new one from the ScrollPrepare
    // answer.
    if (m_scroller->state() == QScroller::Inactive)
        m_offset = clampedOffset(m_offset);
    else
        m_scroller->resendPrepareEvent();
    layoutItems();
}

void TableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutChrome();
    // Only a resting offset is clamped. While the scroller moves, the offset may lie past an end
    // on purpose, as part of a bounce.
    if (m_scroller->state() == QScroller::Inactive)
        m_offset = clampedOffset(m_offset);
    layoutItems();
}

void TableView::layoutChrome() {
    m_viewport->setGeometry(rect());
    const bool indexed = !m_index->titles().isEmpty();
    m_index->setVisible(indexed);
    if (indexed) {
        const int indexWidth = m_index->sizeHint().width();
        m_index->setGeometry(width() - indexWidth, 0, indexWidth, height());
        // The viewport fills the whole table, so the index strip would be hidden behind it without
        // this.
        m_index->raise();
    }
}

double TableView::rowWidth() const {
    // Rows stop short of the index strip, while headers and footers take the full width.
    // isHidden() is asked because isVisible() is also false in a table not yet shown, and rows
    // would then come out too wide.
    return std::max(0, width() - (m_index->isHidden() ? 0 : m_index->width()));
}

QRectF TableView::targetRect(const ItemKey& key) const {
    const int section = key.indexPath.section;
    switch (key.kind) {
    case ItemKind::Header:
        return rectForHeaderInSection(section);
    case ItemKind::Footer:
        return rectForFooterInSection(section);
    case ItemKind::Row:
        return rectForRowAtIndexPath(key.indexPath);
    }
    return {};
}

QRectF TableView::floated(int section, QRectF rect) const {
    if (m_style != Style::Plain)
        return rect;
    // A plain header rides along the top of the view while its section scrolls under it.
    const TableGeometry::Span span = m_geometry.sectionSpan(section);
    // The end of the section limits the header, so the next one pushes it out. In a section from
    // 100 to 300 with a header of 30, the ceiling is 150 at offset 150 but 270 at offset 290,
    // which puts the header 20 above the edge of the view. The max() below keeps it from rising
    // above its own place.
    const double ceiling = std::min(m_offset, span.bottom() - rect.height());
    rect.moveTop(std::max(rect.top(), ceiling));
    return rect;
}

std::vector<TableView::ItemKey> TableView::wantedItems() const {
    const double top = m_offset;
    const double bottom = m_offset + viewportHeight();
    std::vector<ItemKey> wanted;
    for (const int section : m_geometry.sectionsBetween(top, bottom)) {
        const TableGeometry::Span header = m_geometry.headerSpan(section);
        // A plain header is wanted as long as some of its section is in view, because it floats
        // there even after its own span has scrolled away.
        if (header.height > 0 && (m_style == Style::Plain || header.meets(top, bottom)))
            wanted.push_back({ItemKind::Header, {section, 0}});
        if (m_geometry.footerSpan(section).meets(top, bottom))
            wanted.push_back({ItemKind::Footer, {section, 0}});
    }
    for (const IndexPath& indexPath : m_geometry.rowsBetween(top, bottom))
        wanted.push_back({ItemKind::Row, indexPath});
    // Items still moving from where they were keep their widgets until they arrive.
    for (const auto& [key, start] : m_from) {
        const bool exists = key.kind == ItemKind::Row
                                ? m_geometry.contains(key.indexPath)
                                : key.indexPath.section < m_geometry.numberOfSections();
        // This looks at where the item started; its final place was already covered by the spans
        // above. Leaving it out would make a row vanish at once when an update pushes it out of
        // view.
        if (exists && start.rect.bottom() > top && start.rect.top() < bottom)
            wanted.push_back(key);
    }
    // layoutItems() searches the list by halves, so it has to be sorted. An item that is both in
    // view and moving was added twice.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end(),
                             [](const ItemKey& a, const ItemKey& b) { return !(a < b || b < a); }),
                 wanted.end());
    return wanted;
}

void TableView::layoutItems() {
    // The calls below can lead back here, for instance when a data source scrolls the table. A
    // nested pass would change m_shown while the outer one walks it.
    if (m_inLayout)
        return;
    if (!m_loaded && hasDataSource()) {
        reloadData();
        return;
    }
    {
        const QScopedValueRollback<bool> inLayout(m_inLayout, true);
        const std::vector<ItemKey> wanted = wantedItems();
        // Surplus items go first, so their widgets are already in the pools when the data source
        // dequeues cells for the new ones.
        for (auto it = m_shown.begin(); it != m_shown.end();) {
            if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
                ++it;
                continue;
            }
            recycle(it->second.widget);
            it = m_shown.erase(it);
        }
        for (const ItemKey& key : wanted) {
            if (m_shown.count(key))
                continue;
            // An item that got no widget is not entered, so it is asked for again in the next
            // pass.
            if (QWidget* widget = makeItem(key))
                m_shown[key].widget = widget;
        }
        // Old items are placed along with new ones, since apply() subtracts the offset and that
        // may have changed.
        for (auto& [key, shown] : m_shown)
            place(key, shown);
        // Deleted rows are kept apart from m_shown because their index paths may already belong to
        // other rows.
        for (Leaving& leaving : m_leaving) {
            leaving.shown.rect = lerp(leaving.from.rect, leaving.to.rect, m_rowProgress);
            leaving.shown.alpha = lerp(leaving.from.alpha, leaving.to.alpha, m_rowProgress);
            apply(leaving.shown);
        }
        if (m_refreshControl) {
            // The control sits right above the first section, its lower edge at content position
            // 0. At offset -20 that edge is 20 below the top of the view, so a pull uncovers the
            // control bit by bit.
            m_refreshControl->setGeometry(
                0, int(std::round(-RefreshControl::controlHeight - m_offset)), m_viewport->width(),
                RefreshControl::controlHeight);
            m_refreshControl->setVisible(m_offset < 0);
        }
        // Has to come after placing, which shows the widgets in use: what is hidden now counts as
        // unused.
        releaseUnused();
    }
}

QWidget* TableView::makeItem(const ItemKey& key) {
    const int section = key.indexPath.section;
    QWidget* widget = nullptr;
    switch (key.kind) {
    case ItemKind::Header:
        widget = makeHeader(section);
        break;
    case ItemKind::Footer:
        widget = hasDelegate() ? m_delegate->viewForFooterInSection(*this, section) : nullptr;
        break;
    case ItemKind::Row:
        widget =
            hasDataSource() ? m_dataSource->cellForRowAtIndexPath(*this, key.indexPath) : nullptr;
        break;
    }
    if (!widget)
        return nullptr;
    // A widget can have only one place. The second request is turned down and that place stays
    // empty, while the first keeps the widget.
    for (const auto& [otherKey, shown] : m_shown) {
        if (shown.widget == widget) {
            qWarning().noquote() << "TableView: a view given for two places at once";
            return nullptr;
        }
    }
    // The widget has a place now, so it leaves the lists that releaseUnused() works through. A
    // view retired earlier in this pass and handed over again is kept this way.
    m_dequeued.removeAll(widget);
    m_retired.removeAll(widget);
    adopt(widget);
    if (auto* cell = qobject_cast<TableViewCell*>(widget)) {
        cell->setSelected(m_selected == key.indexPath);
        cell->setHighlighted(isHighlightedRow(key.indexPath));
        cell->setAccessibleName(cell->accessibilityLabel());
    }
    // Rows have to pass under a floating header, so headers go to the front. The others go to the
    // back, below headers made earlier.
    if (key.kind == ItemKind::Header)
        widget->raise();
    else
        widget->lower();
    // An item that comes into view while an update is running joins in from the place it had
    // before, so it moves in step with its neighbours.
    if (m_rowAnimating && !m_from.count(key))
        m_from[key] = startFor(key);
    return widget;
}

QWidget* TableView::makeHeader(int section) {
    QWidget* header = hasDelegate() ? m_delegate->viewForHeaderInSection(*this, section) : nullptr;
    const QString title =
        hasDataSource() ? m_dataSource->titleForHeaderInSection(*this, section) : QString();
    if (!header && !title.isNull())
        header = dequeueReusableHeaderFooterViewWithIdentifier(kPlainHeaderIdentifier);
    // The title is also written into a delegate's own header if that is a
    // TableViewHeaderFooterView; other widgets are left as they came.
    if (auto* view = qobject_cast<TableViewHeaderFooterView*>(header); view && !title.isNull())
        view->textLabel()->setText(title);
    return header;
}

TableView::Start TableView::startFor(const ItemKey& key) const {
    const QRectF target = targetRect(key);
    if (key.kind != ItemKind::Row) {
        const int section = key.indexPath.section;
        const QRectF old = key.kind == ItemKind::Header
                               ? QRectF(target.x(), m_oldGeometry.headerSpan(section).top,
                                        target.width(), m_oldGeometry.headerSpan(section).height)
                               : QRectF(target.x(), m_oldGeometry.footerSpan(section).top,
                                        target.width(), m_oldGeometry.footerSpan(section).height);
        // A header or footer that had no height before has no old place to come from, so it starts
        // where it ends.
        return {old.isEmpty() ? target : old, 1};
    }
    if (const auto animation = m_animatedUpdate.insertion(key.indexPath)) {
        if (*animation == TableViewRowAnimation::None)
            return {target, 1};
        return {slid(target, *animation), 0};
    }
    const auto& newToOld = m_animatedMapping.newToOld;
    const IndexPath& path = key.indexPath;
    if (path.section < int(newToOld.size()) &&
        path.row < int(newToOld[size_t(path.section)].size())) {
        const int oldRow = newToOld[size_t(path.section)][size_t(path.row)];
        // For a row without a counterpart oldRow is -1. rowSpan() answers that with an empty span,
        // so it may be asked before oldRow is tested below.
        const TableGeometry::Span span = m_oldGeometry.rowSpan({path.section, oldRow});
        if (oldRow >= 0 && span.height > 0)
            return {QRectF(target.x(), span.top, target.width(), span.height), 1};
    }
    return {target, 1};
}

void TableView::place(const ItemKey& key, Shown& shown) {
    QRectF rect = targetRect(key);
    double alpha = 1;
    if (m_rowAnimating) {
        if (const auto it = m_from.find(key); it != m_from.end()) {
            // The target is worked out anew at each step and only the start is fixed, so at
            // progress 1 the item is exactly where it would be without an animation.
            rect = lerp(it->second.rect, rect, m_rowProgress);
            alpha = lerp(it->second.alpha, 1, m_rowProgress);
        }
    }
    // Floating comes after the interpolation, so a header that is still moving sticks to the top
    // of the view as well.
    if (key.kind == ItemKind::Header)
        rect = floated(key.indexPath.section, rect);
    shown.rect = rect;
    shown.alpha = alpha;
    apply(shown);
}

void TableView::apply(Shown& shown) {
    if (!shown.widget)
        return;
    // The edges are rounded rather than the size, so items that share an edge meet without a gap
    // or an overlap. At offset 0, rows from 10.4 to 20.6 and from 20.6 to 30.8 become 10 to 21 and
    // 21 to 31.
    const int left = int(std::round(shown.rect.left()));
    const int top = int(std::round(shown.rect.top() - m_offset));
    const int right = int(std::round(shown.rect.right()));
    const int bottom = int(std::round(shown.rect.bottom() - m_offset));
    shown.widget->setGeometry(left, top, right - left, bottom - top);
    View::setAlpha(shown.widget, shown.alpha);
    if (shown.widget->isHidden())
        shown.widget->show();
}

// Geometry and what is visible.

QRectF TableView::rectForSection(int section) const {
    const TableGeometry::Span span = m_geometry.sectionSpan(section);
    if (section < 0 || section >= numberOfSections())
        return {};
    return {0, span.top, double(width()), span.height};
}

QRectF TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    const TableGeometry::Span span = m_geometry.headerSpan(section);
    return {0, span.top, double(width()), span.height};
}

QRectF TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    const TableGeometry::Span span = m_geometry.footerSpan(section);
    return {0, span.top, double(width()), span.height};
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const {
    if (!m_geometry.contains(indexPath))
        return {};
    const TableGeometry::Span span = m_geometry.rowSpan(indexPath);
    return {0, span.top, rowWidth(), span.height};
}

// The point is in content coordinates, so a position in the viewport needs the offset added first.
// Its x is not looked at.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const {
    return m_geometry.rowAt(point.y());
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    const auto it = m_shown.find({ItemKind::Row, indexPath});
    // Null also for a row that exists but is out of view, since only shown items have widgets.
    return it == m_shown.end() ? nullptr : qobject_cast<TableViewCell*>(it->second.widget);
}

QWidget* TableView::headerViewForSection(int section) const {
    const auto it = m_shown.find({ItemKind::Header, {section, 0}});
    return it == m_shown.end() ? nullptr : it->second.widget.data();
}

QWidget* TableView::footerViewForSection(int section) const {
    const auto it = m_shown.find({ItemKind::Footer, {section, 0}});
    return it == m_shown.end() ? nullptr : it->second.widget.data();
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> cells;
    for (const auto& [key, shown] : m_shown) {
        if (auto* cell = qobject_cast<TableViewCell*>(shown.widget);
            key.kind == ItemKind::Row && cell)
            cells.append(cell);
    }
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<IndexPath> rows;
    for (const auto& [key, shown] : m_shown) {
        if (key.kind == ItemKind::Row && shown.widget)
            rows.append(key.indexPath);
    }
    return rows;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [key, shown] : m_shown) {
        if (key.kind == ItemKind::Row && shown.widget == cell)
            return key.indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::rowOf(QObject* widget) const {
    for (const auto& [key, shown] : m_shown) {
        if (key.kind == ItemKind::Row && shown.widget == widget)
            return key.indexPath;
    }
    return std::nullopt;
}

// Updates.

void TableView::beginUpdates() {
    ++m_updateDepth;
}

Error TableView::endUpdates() {
    if (m_updateDepth == 0) {
        return Error(TableViewErrorDomain, TableViewErrorUnbalancedUpdates,
                     {{NSLocalizedDescriptionKey,
                       QStringLiteral("endUpdates was called without beginUpdates.")}});
    }
    // Batches nest, and only the outermost call commits. The inner ones report no error, even if
    // their rows are refused later.
    if (--m_updateDepth > 0)
        return {};
    // The batch is taken out before it is committed, so a refused one leaves nothing behind for
    // the next.
    return commit(std::exchange(m_pendingUpdate, {}));
}

Error TableView::insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths,
                                        TableViewRowAnimation withRowAnimation) {
    // On its own this pair commits at once. Inside an open batch it only adds to it, and the
    // outcome is known at the outer endUpdates().
    beginUpdates();
    m_pendingUpdate.insertRows(indexPaths, withRowAnimation);
    return endUpdates();
}

Error TableView::deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths,
                                        TableViewRowAnimation withRowAnimation) {
    beginUpdates();
    m_pendingUpdate.deleteRows(indexPaths, withRowAnimation);
    return endUpdates();
}

Error TableView::commit(const TableUpdate& update) {
    if (!m_loaded) {
        // Nothing shown yet: the first load shows the data source as it is now.
        reloadData();
        return {};
    }
    // The old counts come from the last measurement and the new ones from the data source, so the
    // caller has to change its data before the batch ends.
    const std::vector<int> before = m_geometry.rowCounts();
    const std::vector<int> after = rowCountsFromDataSource();
    // Nothing has been touched up to here. After a refusal the table goes on showing the old rows,
    // and reloadData() is the way to catch up.
    if (Error error = update.validate(before, after)) {
        qWarning().noquote() << "TableView: update refused:" << error.localizedDescription();
        return error;
    }
    const TableUpdate::Mapping mapping = update.mapping(before, after);

    // Everything on screen starts from where it is now, under its index path after the update.
    std::map<ItemKey, Shown> shown;
    std::map<ItemKey, Start> from;
    for (auto& [key, item] : m_shown) {
        ItemKey newKey = key;
        if (key.kind == ItemKind::Row) {
            const int newRow = newRowOf(mapping, key.indexPath);
            if (newRow < 0) {
                const TableViewRowAnimation animation =
                    update.deletion(key.indexPath).value_or(TableViewRowAnimation::Fade);
                // Without an animation the widget can go back to its pool right away; otherwise it
                // stays on screen in m_leaving until the animation is over.
                if (animation == TableViewRowAnimation::None || !item.widget) {
                    recycle(item.widget);
                    continue;
                }
                // The remaining rows close in over the leaving one instead of passing beneath it.
                item.widget->lower();
                m_leaving.push_back(
                    {item, {item.rect, item.alpha}, {slid(item.rect, animation), 0}});
                continue;
            }
            // With two rows inserted above it, row 5 goes on as row 7 and keeps its widget; the
            // data source is not asked for that cell again.
            newKey.indexPath.row = newRow;
        }
        from[newKey] = {item.rect, item.alpha};
        shown[newKey] = item;
    }
    // Rows still leaving from an earlier update set out again from where they are now, because the
    // progress goes back to 0 and they would jump otherwise.
    for (Leaving& leaving : m_leaving)
        leaving.from = {leaving.shown.rect, leaving.shown.alpha};

    m_shown = std::move(shown);
    m_from = std::move(from);
    // Kept while the animation runs: startFor() reads from it where items that come into view
    // later used to be.
    m_oldGeometry = std::move(m_geometry);
    m_geometry = measure(after);
    m_animatedUpdate = update;
    m_animatedMapping = mapping;
    // The selected, the pressed and the keyboard's row follow their rows to the new index paths,
    // or are cleared when the row was deleted.
    remap(m_selected, mapping);
    remap(m_pressed, mapping);
    remap(m_current, mapping);
    animateUpdate();
    // A moving scroller learns the new range through another prepare event. At rest, a table that
    // has become too short for its offset is scrolled back to its new end.
    if (m_scroller->state() != QScroller::Inactive)
        m_scroller->resendPrepareEvent();
    else if (m_offset > maximumOffset())
        setContentOffset({0, maximumOffset()}, true);
    return {};
}

void TableView::remap(std::optional<IndexPath>& indexPath,
                      const TableUpdate::Mapping& mapping) const {
    if (!indexPath)
        return;
    const int row = newRowOf(mapping, *indexPath);
    if (row < 0)
        indexPath.reset();
    else
        indexPath->row = row;
}

void TableView::animateUpdate() {
    const quint64 generation = ++m_rowGeneration;
    m_rowAnimating = true;
    m_rowProgress = 0;
    // A later update takes over from wherever this one got to; this one then does nothing more.
    Animation::animate(
        this, kUpdateDuration,
        [this, generation](double progress) {
            if (generation != m_rowGeneration)
                return;
            m_rowProgress = progress;
            layoutItems();
        },
        [this, generation] {
            // An overtaken animation must not clear the state that its successor is using.
            if (generation == m_rowGeneration)
                endUpdateAnimation();
        });
}

void TableView::endUpdateAnimation() {
    clearUpdateAnimation();
    layoutItems();
}

// Only drops the state of the animation and moves nothing. Both callers lay out afterwards, which
// puts the remaining items in their final places.
void TableView::clearUpdateAnimation() {
    if (!m_rowAnimating)
        return;
    ++m_rowGeneration;
    m_rowAnimating = false;
    m_rowProgress = 1;
    m_from.clear();
    for (Leaving& leaving : m_leaving)
        recycle(leaving.shown.widget);
    m_leaving.clear();
    m_oldGeometry = {};
    m_animatedUpdate = {};
    m_animatedMapping = {};
}

// Scrolling.

QSizeF TableView::contentSize() const {
    return {double(width()), m_geometry.contentHeight()};
}

double TableView::minimumOffset() const {
    // Below 0 while refreshing, so the table can rest with the refresh control in view above the
    // first section.
    return -m_topInset;
}

double TableView::maximumOffset() const {
    // Without an inset, content of 300 in a view 500 high gives max(0, -200) = 0. A short list
    // thus has no range to scroll in and can only bounce.
    return std::max(minimumOffset(), m_geometry.contentHeight() - viewportHeight());
}

double TableView::clampedOffset(double offset) const {
    if (!std::isfinite(offset))
        return minimumOffset();
    // clamp() needs its lower limit not to exceed the upper one, which maximumOffset() sees to.
    return std::clamp(offset, minimumOffset(), maximumOffset());
}

bool TableView::isDragging() const {
    return m_scroller->state() == QScroller::Dragging;
}

bool TableView::isDecelerating() const {
    return m_scroller->state() == QScroller::Scrolling;
}

void TableView::stopScrollAnimation() {
    // The animation is not ended but ignored: its callback finds another generation and no longer
    // moves the table.
    ++m_scrollGeneration;
}

void TableView::scrollTo(double offset) {
    // Taken as it is, without clamping. The overshoot of a bounce has to get through, or a pull
    // would never reach the refresh control.
    m_offset = offset;
    layoutItems();
    updatePull();
}

void TableView::setContentOffset(const QPointF& offset, bool animated) {
    // An animation and the scroller could both overwrite the new offset with their next step, so
    // both are stopped first.
    stopScrollAnimation();
    if (m_scroller->state() != QScroller::Inactive)
        m_scroller->stop();
    const double target = clampedOffset(offset.y());
    // Even when the offset is already right, the table is laid out once more, but no animation is
    // started.
    if (!animated || target == m_offset) {
        scrollTo(target);
        return;
    }
    const double start = m_offset;
    // Read after stopScrollAnimation() has raised it, so the number belongs to this animation
    // until the next scroll.
    const quint64 generation = m_scrollGeneration;
    Animation::animate(this, Animation::slideDuration, [this, generation, start, target](double p) {
        if (generation == m_scrollGeneration)
            scrollTo(lerp(start, target, p));
    });
}

void TableView::scrollRectToVisible(const QRectF& rect, bool animated) {
    // isValid() also turns away a rectangle without width or height.
    if (!rect.isValid())
        return;
    double target = m_offset;
    // In a view 100 high at offset 0, a rectangle from 150 to 180 gives min(150, 80) = 80 and just
    // fits at the bottom. One from 150 to 300 is too tall, and min(150, 200) = 150 shows its top.
    if (rect.top() < m_offset)
        target = rect.top();
    else if (rect.bottom() > m_offset + viewportHeight())
        target = std::min(rect.top(), rect.bottom() - viewportHeight());
    setContentOffset({0, target}, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition atScrollPosition,
                                       bool animated) {
    if (!m_geometry.contains(indexPath))
        return;
    const TableGeometry::Span row = m_geometry.rowSpan(indexPath);
    // In the plain style the section's header covers the top of the view.
    const double covered =
        m_style == Style::Plain ? m_geometry.headerSpan(indexPath.section).height : 0;
    const double top = row.top - covered;
    const double bottom = row.bottom() - viewportHeight();
    double target = m_offset;
    switch (atScrollPosition) {
    case ScrollPosition::Top:
        target = top;
        break;
    case ScrollPosition::Middle:
        target = row.top + row.height / 2 - viewportHeight() / 2;
        break;
    case ScrollPosition::Bottom:
        target = bottom;
        break;
    case ScrollPosition::None:
        // Scrolls no further than needed. In a view 100 high at offset 0, a row from 150 to 180
        // under a plain header of 20 has top 130 and bottom 80, so the target is 80. A row already
        // clear of the header and in view leaves the offset as it is.
        if (top < m_offset)
            target = top;
        else if (bottom > m_offset)
            target = std::min(top, bottom);
        break;
    }
    setContentOffset({0, target}, animated);
}

void TableView::scrollerStateChanged() {
    if (m_scroller->state() == QScroller::Dragging) {
        // The press has become a drag: with m_pressed empty, no release can select the row any
        // more.
        releasePress();
        // The pressed widget never hears the real release (the scroller takes it): a release
        // far away lets a button inside a row go back up without a click. It goes straight to
        // the widget: through the application the scroller would take it for the real one.
        if (const QPointer<QWidget> target = std::exchange(m_pressTarget, nullptr)) {
            const QPointF farAway(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
            QMouseEvent release(QEvent::MouseButtonRelease, farAway, farAway, farAway,
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            static_cast<QObject*>(target.data())->event(&release);
        }
    }
    // Whether the user is dragging changes with the state, so the refresh control has to hear of
    // it here even when no scroll event follows.
    updatePull();
}

void TableView::releasePress() {
    if (m_highlightTimer) {
        m_highlightTimer->invalidate();
        m_highlightTimer.reset();
    }
    m_pressHighlighted = false;
    // m_pressed is emptied before the row is updated, so isHighlightedRow() no longer counts the
    // press. The row stays lit only if the keyboard is on it.
    if (const std::optional<IndexPath> pressed = std::exchange(m_pressed, std::nullopt))
        updateHighlight(*pressed);
}

void TableView::updatePull() {
    // The distance is the offset turned around: -40 becomes a pull of 40, and a table scrolled
    // down gives a negative number.
    if (m_refreshControl)
        m_refreshControl->setPullDistance(-m_offset, isDragging());
}

RefreshControl* TableView::refreshControl() const {
    return m_refreshControl;
}

void TableView::setRefreshControl(RefreshControl* control) {
    if (m_refreshControl == control)
        return;
    // The old control lives on until the event loop deletes it. Disconnecting it first keeps its
    // late signals from changing the inset.
    if (m_refreshControl) {
        disconnect(m_refreshControl, nullptr, this, nullptr);
        m_refreshControl->deleteLater();
    }
    m_refreshControl = control;
    if (!control) {
        // Takes back the inset of a control that was removed while refreshing.
        refreshingChanged(false);
        return;
    }
    control->setParent(m_viewport);
    control->lower();
    connect(control, &RefreshControl::refreshingChanged, this, &TableView::refreshingChanged);
    // The control may have started refreshing before it was connected, so its state is read once
    // by hand.
    refreshingChanged(control->isRefreshing());
    layoutItems();
}

void TableView::refreshingChanged(bool refreshing) {
    m_topInset = refreshing ? RefreshControl::controlHeight : 0;
    // The start of a refresh widens the range, so nothing has to move. At its end a resting offset
    // may lie above the new minimum and is animated back to it; a moving scroller is given the new
    // range instead.
    if (m_scroller->state() != QScroller::Inactive)
        m_scroller->resendPrepareEvent();
    else if (m_offset < minimumOffset())
        setContentOffset({0, minimumOffset()}, true);
}

void TableView::indexTouched(int index, const QString& title) {
    if (!hasDataSource())
        return;
    const int section = m_dataSource->sectionForSectionIndexTitle(*this, title, index);
    // An answer outside the table leaves the offset alone.
    if (section < 0 || section >= numberOfSections())
        return;
    setContentOffset({0, m_geometry.sectionSpan(section).top}, false);
}

void TableView::setSectionIndexColor(const QColor& color) {
    m_index->setColor(color);
}

void TableView::setSectionIndexBackgroundColor(const QColor& color) {
    m_index->setBackgroundColor(color);
}

void TableView::setSectionIndexTrackingBackgroundColor(const QColor& color) {
    m_index->setTrackingBackgroundColor(color);
}

// Events: the viewport's scrolling and wheel, the cells' taps.

bool TableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::ScrollPrepare: {
            auto* prepare = static_cast<QScrollPrepareEvent*>(event);
            // From here on the scroller provides the offset, so a scroll animation must not go on
            // beside it.
            stopScrollAnimation();
            // Kept for scrollerStateChanged(), which sends this child a release if the press turns
            // into a drag.
            m_pressTarget = m_viewport->childAt(prepare->startPos().toPoint());
            prepare->setViewportSize(m_viewport->size());
            // The height is the length of the range and not its end. With an inset the range
            // begins below 0.
            prepare->setContentPosRange(
                QRectF(0, minimumOffset(), 0, maximumOffset() - minimumOffset()));
            prepare->setContentPos({0, m_offset});
            // The scroller starts only if the prepare event is accepted.
            prepare->accept();
            return true;
        }
        case QEvent::Scroll: {
            const auto* scroll = static_cast<QScrollEvent*>(event);
            // The content position stays within the range; adding the overshoot is what makes
            // bounces and pulls visible.
            scrollTo(scroll->contentPos().y() + scroll->overshootDistance().y());
            return true;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Devices that report pixels are taken at their word. Otherwise 240 units, two
            // notches, make 240 / 120 * 60 = 120 pixels.
            const double delta = !wheel->pixelDelta().isNull()
                                     ? wheel->pixelDelta().y()
                                     : wheel->angleDelta().y() / 120.0 * kWheelNotch;
            // The wheel leaves a drag or a fling alone, since setContentOffset() would stop the
            // scroller.
            if (delta == 0 || m_scroller->state() != QScroller::Inactive)
                return false;
            setContentOffset({0, m_offset - delta}, false);
            return true;
        }
        default:
            return false;
        }
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    // The filter sits on the row's own widget, which gets only the presses its children ignore, so
    // a button that accepts a press does not select its row. Headers and footers are filtered too,
    // but rowOf() does not find them.
    if (const auto row = rowOf(watched))
        return cellEvent(*row, event);
    return false;
}

bool TableView::cellEvent(const IndexPath& indexPath, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_allowsSelection)
            return false;
        // Ends a press that is still open, so two rows are not lit and no old timer fires for the
        // new press.
        releasePress();
        m_keyboardActive = false;
        m_pressed = indexPath;
        // A press that turns into a drag soon is no tap: rows light up only when held.
        m_highlightTimer = Timer::scheduledTimer(kHighlightDelay, false, this, [this](Timer&) {
            m_pressHighlighted = true;
            // The row is read when the timer fires and not captured beforehand, as an update may
            // have moved or deleted it during the delay.
            if (m_pressed)
                updateHighlight(*m_pressed);
        });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // m_pressed is empty once a drag has begun or the row was deleted, so such a release
        // selects nothing.
        if (mouse->button() != Qt::LeftButton || m_pressed != indexPath)
            return false;
        releasePress();
        const TableViewCell* cell = cellForRowAtIndexPath(indexPath);
        // A pointer that has slid off the row before the release cancels the tap.
        if (cell && cell->rect().contains(cell->mapFromGlobal(mouse->globalPosition().toPoint())))
            selectFromUser(indexPath);
        return true;
    }
    default:
        return false;
    }
}

// Selection and the keyboard.

void TableView::setAllowsSelection(bool allows) {
    m_allowsSelection = allows;
    // The row is deselected without a call to didDeselectRowAtIndexPath(), which is kept for
    // changes made by the user.
    if (!allows && m_selected)
        deselectRowAtIndexPath(*m_selected, false);
}

// Selects on behalf of the program, so the delegate is not told. No path, or one outside the
// table, just clears the selection.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     ScrollPosition scrollPosition) {
    if (m_selected) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false, animated);
        m_selected.reset();
    }
    if (!indexPath || !m_geometry.contains(*indexPath))
        return;
    m_selected = indexPath;
    // The keyboard's row moves along, so the arrow keys go on from the selected row.
    m_current = indexPath;
    if (TableViewCell* cell = cellForRowAtIndexPath(*indexPath))
        cell->setSelected(true, animated);
    if (scrollPosition != ScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, scrollPosition, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

void TableView::selectFromUser(const IndexPath& indexPath) {
    if (!m_allowsSelection || !m_geometry.contains(indexPath))
        return;
    // The delegate may delete the table or change its rows during the call below, so both are
    // checked again before the table goes on.
    const QPointer<TableView> self(this);
    m_current = indexPath;
    // Tapping the selected row again skips this part, but the delegate still hears
    // didSelectRowAtIndexPath() once more.
    if (m_selected && *m_selected != indexPath) {
        const IndexPath previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (hasDelegate())
            m_delegate->didDeselectRowAtIndexPath(*this, previous);
        if (!self || !m_geometry.contains(indexPath))
            return;
    }
    m_selected = indexPath;
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true);
    // Comes last, because the delegate may do anything to the table and nothing here uses it
    // afterwards.
    if (hasDelegate())
        m_delegate->didSelectRowAtIndexPath(*this, indexPath);
}

// Worked out from the press, the keyboard and the focus rather than stored, so updateHighlight()
// has to follow when one of them changes for a row on screen.
bool TableView::isHighlightedRow(const IndexPath& indexPath) const {
    return (m_pressHighlighted && m_pressed == indexPath) ||
           (m_keyboardActive && hasFocus() && m_current == indexPath);
}

void TableView::updateHighlight(const IndexPath& indexPath) {
    // A row out of view needs nothing now; makeItem() sets its highlight when it gets a widget.
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setHighlighted(isHighlightedRow(indexPath));
}

void TableView::setCurrent(const std::optional<IndexPath>& indexPath) {
    // m_current has to change before the previous row is updated, or that row would still count as
    // current and stay lit.
    const std::optional<IndexPath> previous = std::exchange(m_current, indexPath);
    if (previous)
        updateHighlight(*previous);
    if (!indexPath)
        return;
    // Scrolling comes first, since a row out of view has no cell to highlight until the layout has
    // made one.
    scrollToRowAtIndexPath(*indexPath, ScrollPosition::None, false);
    updateHighlight(*indexPath);
}

std::optional<IndexPath> TableView::neighbour(const IndexPath& from, int step) const {
    IndexPath next = from;
    next.row += step;
    // Empty sections are stepped over. Going down from the last row of section 0 with section 1
    // empty, the candidates are one past that row, then {1, 0}, then {2, 0}, which is returned if
    // section 2 has rows.
    while (next.section >= 0 && next.section < numberOfSections()) {
        if (m_geometry.contains(next))
            return next;
        next.section += step;
        // Going up enters a section at its last row. For a section outside the table the count is
        // 0, and the loop ends.
        next.row = step > 0 ? 0 : numberOfRowsInSection(next.section) - 1;
    }
    return std::nullopt;
}

void TableView::moveCurrent(int step) {
    std::optional<IndexPath> next;
    if (m_current && m_geometry.contains(*m_current)) {
        next = neighbour(*m_current, step);
        // At either end the current row stays, and setCurrent() brings it back into view if it was
        // scrolled away.
        if (!next)
            next = m_current;
    } else {
        // From nowhere: the first row in view going down, the last going up.
        const QList<IndexPath> visible = indexPathsForVisibleRows();
        // With no row in view, the search starts one step outside the table, so {0, -1} going down
        // tries {0, 0} first. A table without rows yields nothing, and no row becomes current.
        if (!visible.isEmpty())
            next = step > 0 ? visible.first() : visible.last();
        else
            next = neighbour(step > 0 ? IndexPath{0, -1}
                                      : IndexPath{numberOfSections() - 1,
                                                  numberOfRowsInSection(numberOfSections() - 1)},
                             step);
    }
    // Set before setCurrent(), whose highlighting depends on it.
    m_keyboardActive = true;
    setCurrent(next);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        moveCurrent(1);
        return;
    case Qt::Key_Up:
        moveCurrent(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current && m_geometry.contains(*m_current)) {
            selectFromUser(*m_current);
            return;
        }
        break;
    default:
        break;
    }
    // Keys not used above go to the base class, and so does Return when there is no current row.
    View::keyPressEvent(event);
}

void TableView::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    // The keyboard's highlight shows only while the table has the focus, so the current row is
    // updated when the focus comes and again when it goes.
    if (m_current)
        updateHighlight(*m_current);
}

void TableView::focusOutEvent(QFocusEvent* event) {
    View::focusOutEvent(event);
    if (m_current)
        updateHighlight(*m_current);
}
