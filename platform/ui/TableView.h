#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/IndexPath.h"
#include "platform/ui/TableGeometry.h"
#include "platform/ui/TableUpdate.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Animation;
class QScroller;
class RefreshControl;
class SectionIndexView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TableViewHeaderFooterView;
class TableViewReusableView;
class Timer;

// A vertically scrolling list of sections, each a header, rows and a footer, from a data source
// and sized by a delegate. Only what is on screen exists as widgets: cells and header-footer
// views go back to a pool by their reuse identifier when they scroll away and are handed out
// again by the dequeue calls. In the plain style a section's header stays at the top while its
// section scrolls under it.
//
// Scrolling is kinetic (QScroller: mouse and touch drags, bouncing at both ends) and follows the
// wheel. A tap selects a row; Up and Down move the keyboard's current row, Return selects it.
// Row insertions and deletions animate; an update that does not match the data source's counts
// is refused with an Error (TableUpdate.h) and leaves the table as it was.
//
// Positions (rects, content offset) are in the table's content coordinates: 0 is the top of the
// first section. Use from the main thread only.
class TableView : public View {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    using CellFactory = std::function<TableViewCell*(const QString& reuseIdentifier)>;
    using HeaderFooterFactory =
        std::function<TableViewHeaderFooterView*(const QString& reuseIdentifier)>;

    // As a section header height: the height of a plain header when the section has a title,
    // else none.
    static constexpr double automaticDimension = -1;
    static constexpr double plainHeaderHeight = 22;

    explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }

    // Held weakly; the table loads from its data source when it first lays out or reloadData.
    TableViewDataSource* dataSource() const;
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const;
    void setDelegate(TableViewDelegate* delegate);

    // The heights the delegate's defaults answer: 44, automaticDimension and 0.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);

    // The factories make the views that the dequeue calls hand out when the pool has none.
    void registerCellClass(const QString& identifier, CellFactory factory);
    template <typename Cell> void registerCellClass(const QString& identifier) {
        registerCellClass(identifier, [](const QString& reuse) { return new Cell(reuse); });
    }
    void registerHeaderFooterClass(const QString& identifier, HeaderFooterFactory factory);
    template <typename HeaderFooter> void registerHeaderFooterClass(const QString& identifier) {
        registerHeaderFooterClass(identifier,
                                  [](const QString& reuse) { return new HeaderFooter(reuse); });
    }
    // A pooled or new view; null when the identifier has neither. A cell dequeued for an index
    // path already has that row's size. What is dequeued but not shown goes back to the pool.
    TableViewCell*
    dequeueReusableCellWithIdentifier(const QString& identifier,
                                      const std::optional<IndexPath>& forIndexPath = std::nullopt);
    TableViewHeaderFooterView*
    dequeueReusableHeaderFooterViewWithIdentifier(const QString& identifier);

    // Asks the data source and delegate anew for everything and shows it; clears the selection.
    void reloadData();
    // What the table shows now (which an update in progress has not changed yet).
    int numberOfSections() const { return m_geometry.numberOfSections(); }
    int numberOfRowsInSection(int section) const;

    // Insertions and deletions between beginUpdates and endUpdates form one update, checked and
    // animated at the outermost endUpdates; outside such a pair each call is an update of its
    // own. Inside a pair the calls answer no error: the check comes with endUpdates.
    void beginUpdates();
    Error endUpdates();
    Error insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths,
                                 TableViewRowAnimation withRowAnimation);
    Error deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths,
                                 TableViewRowAnimation withRowAnimation);
    bool isAnimatingUpdate() const { return m_rowAnimating; }

    // Null rects for sections and rows the table does not have.
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) const;

    // Only what is on screen; null otherwise.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    QWidget* headerViewForSection(int section) const;
    QWidget* footerViewForSection(int section) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;

    // The content's top in view is contentOffset().y(); it stays between the top (above it while
    // refreshing) and the last screenful, except while the user drags or it bounces.
    QPointF contentOffset() const { return {0, m_offset}; }
    void setContentOffset(const QPointF& offset, bool animated);
    QSizeF contentSize() const;
    // Scrolls as little as makes the rect visible; a rect taller than the view shows its top.
    void scrollRectToVisible(const QRectF& rect, bool animated);
    // A row the table does not have scrolls nowhere.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition atScrollPosition,
                                bool animated);
    bool isDragging() const;
    bool isDecelerating() const;
    // Where the rows, headers, footers and the refresh control live; the kinetic scroller's target.
    QWidget* viewport() const { return m_viewport; }

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // From code: the delegate hears nothing. A row the table does not have clears the selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              ScrollPosition scrollPosition);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    // The row Up and Down move and Return selects.
    std::optional<IndexPath> currentIndexPath() const { return m_current; }

    // Touching a title scrolls the section the data source names for it to the top.
    void setSectionIndexColor(const QColor& color);
    void setSectionIndexBackgroundColor(const QColor& color);
    void setSectionIndexTrackingBackgroundColor(const QColor& color);
    SectionIndexView* sectionIndexView() const { return m_index; }

    // The table takes the control (null removes it) and shows it above the first row.
    RefreshControl* refreshControl() const;
    void setRefreshControl(RefreshControl* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Pool { Cells, HeadersAndFooters };
    using ReusableFactory = std::function<TableViewReusableView*(const QString& reuseIdentifier)>;
    enum class ItemKind { Header, Row, Footer };
    // A header or footer has the section in indexPath and row 0.
    struct ItemKey {
        ItemKind kind;
        IndexPath indexPath;
        bool operator<(const ItemKey& other) const {
            return kind != other.kind ? kind < other.kind : indexPath < other.indexPath;
        }
    };
    // A widget on screen, where it is now (content coordinates) and how opaque.
    struct Shown {
        QPointer<QWidget> widget;
        QRectF rect;
        double alpha = 1;
    };
    // Where an item starts from in the running update animation.
    struct Start {
        QRectF rect;
        double alpha = 1;
    };
    // A deleted row's widget on its way out.
    struct Leaving {
        Shown shown;
        Start from;
        Start to;
    };

    bool hasDataSource() const;
    bool hasDelegate() const;
    std::vector<int> rowCountsFromDataSource();
    TableGeometry measure(const std::vector<int>& counts);
    double headerHeightFor(int section);

    // Laying out what is visible.
    void layoutItems();
    void layoutChrome();
    std::vector<ItemKey> wantedItems() const;
    QWidget* makeItem(const ItemKey& key);
    QWidget* makeHeader(int section);
    TableViewReusableView* dequeue(Pool pool, const QString& identifier);
    void adopt(QWidget* widget);
    void place(const ItemKey& key, Shown& shown);
    void apply(Shown& shown);
    QRectF targetRect(const ItemKey& key) const;
    QRectF floated(int section, QRectF rect) const;
    Start startFor(const ItemKey& key) const;
    void recycle(QWidget* widget);
    void retire(QWidget* widget);
    void releaseUnused();
    double rowWidth() const;
    double viewportHeight() const { return height(); }

    // Updates.
    Error commit(const TableUpdate& update);
    void animateUpdate();
    void endUpdateAnimation();
    void clearUpdateAnimation();
    void remap(std::optional<IndexPath>& indexPath, const TableUpdate::Mapping& mapping) const;

    // Scrolling.
    double minimumOffset() const;
    double maximumOffset() const;
    double clampedOffset(double offset) const;
    void scrollTo(double offset);
    void stopScrollAnimation();
    void scrollerStateChanged();
    void releasePress();
    void refreshingChanged(bool refreshing);
    void updatePull();
    void indexTouched(int index, const QString& title);

    // Selection and the keyboard.
    std::optional<IndexPath> rowOf(QObject* widget) const;
    bool cellEvent(const IndexPath& indexPath, QEvent* event);
    void selectFromUser(const IndexPath& indexPath);
    void setCurrent(const std::optional<IndexPath>& indexPath);
    void updateHighlight(const IndexPath& indexPath);
    bool isHighlightedRow(const IndexPath& indexPath) const;
    std::optional<IndexPath> neighbour(const IndexPath& from, int step) const;
    void moveCurrent(int step);

    Style m_style;
    QWidget* m_viewport;
    SectionIndexView* m_index;
    QScroller* m_scroller;
    QPointer<RefreshControl> m_refreshControl;

    TableViewDataSource* m_dataSource = nullptr;
    QPointer<const QObject> m_dataSourceLifetime;
    TableViewDelegate* m_delegate = nullptr;
    QPointer<const QObject> m_delegateLifetime;

    double m_rowHeight = 44;
    double m_sectionHeaderHeight = automaticDimension;
    double m_sectionFooterHeight = 0;

    // Per pool, the factories and the views waiting for reuse, by reuse identifier.
    QHash<QString, ReusableFactory> m_factories[2];
    QHash<QString, QList<QPointer<TableViewReusableView>>> m_pools[2];
    QList<QPointer<QWidget>> m_dequeued;
    // Views without a reuse identifier that left the screen: deleted after the layout pass
    // unless it shows them again.
    QList<QPointer<QWidget>> m_retired;

    TableGeometry m_geometry;
    bool m_loaded = false;
    bool m_inLayout = false;
    std::map<ItemKey, Shown> m_shown;
    double m_offset = 0;
    double m_topInset = 0;

    int m_updateDepth = 0;
    TableUpdate m_pendingUpdate;
    // The running update animation: the layout before it, how rows moved, where items start.
    bool m_rowAnimating = false;
    double m_rowProgress = 1;
    quint64 m_rowGeneration = 0;
    TableGeometry m_oldGeometry;
    TableUpdate m_animatedUpdate;
    TableUpdate::Mapping m_animatedMapping;
    std::map<ItemKey, Start> m_from;
    std::vector<Leaving> m_leaving;

    quint64 m_scrollGeneration = 0;

    bool m_allowsSelection = true;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
    bool m_pressHighlighted = false;
    std::shared_ptr<Timer> m_highlightTimer;
    // The widget under the pointer when the scroller was asked to start.
    QPointer<QWidget> m_pressTarget;
    std::optional<IndexPath> m_current;
    // The current row shows as highlighted once the keyboard moved it.
    bool m_keyboardActive = false;
};
