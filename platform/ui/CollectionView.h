#pragma once

#include "platform/foundation/IndexPath.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WeakDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

class FocusRing;
class TapGestureRecognizer;

// One section of items placed by a flow layout. Only the items in view have cells: each comes
// from the data source, which dequeues it by reuse identifier (a cell that scrolls out of view
// is handed out again), so a long list holds a screenful of cells. Taps highlight and select
// items (single selection) and report to the delegate; the keyboard moves a focus between the
// items with the arrow keys (the focused cell's accessible name is announced) and Return,
// Enter or Space select the focused item. Data source and delegate are held weakly.
class CollectionView : public ScrollView {
    Q_OBJECT
public:
    // Where an item comes to rest when scrolled to, along the scroll direction: not at all, the
    // least movement that shows it, at the view's start, centre or end.
    enum class ScrollPosition { None, Visible, Start, Center, End };
    using CellFactory = std::function<CollectionViewCell*()>;

    // With a flow layout of its own.
    explicit CollectionView(QWidget* parent = nullptr);
    // Takes the layout.
    explicit CollectionView(CollectionViewFlowLayout* layout, QWidget* parent = nullptr);
    ~CollectionView() override;

    // Takes the layout and deletes the one before; null keeps the current one.
    void setCollectionViewLayout(CollectionViewFlowLayout* layout);
    CollectionViewFlowLayout* collectionViewLayout() const { return m_layout; }

    // Setting the data source reloads.
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDelegate(CollectionViewDelegate* delegate);
    CollectionViewDelegate* delegate() const { return m_delegate.get(); }

    void registerCellFactory(const QString& identifier, CellFactory factory);
    template <typename Cell> void registerClass(const QString& identifier) {
        registerCellFactory(identifier, [] { return new Cell; });
    }
    // A cell that has left the view, or a new one from the identifier's factory; null (with a
    // warning) for an identifier without one.
    CollectionViewCell* dequeueReusableCellWithReuseIdentifier(const QString& identifier,
                                                               const IndexPath& indexPath);
    template <typename Cell>
    Cell* dequeueReusableCell(const QString& identifier, const IndexPath& indexPath) {
        return qobject_cast<Cell*>(dequeueReusableCellWithReuseIdentifier(identifier, indexPath));
    }

    // Asks the data source anew at once, clears the selection and the highlight, and builds the
    // cells in view.
    void reloadData();
    int numberOfSections() const { return 1; }
    int numberOfItemsInSection(int section) const;

    // The cell of an item in view, else null.
    CollectionViewCell* cellForItemAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // The item whose frame holds the point of the content.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& contentPoint) const;
    // In the order of the items.
    QList<CollectionViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    // The item's frame in the content.
    QRectF frameForItemAtIndexPath(const IndexPath& indexPath) const;

    void setAllowsSelection(bool allows);
    bool allowsSelection() const { return m_allowsSelection; }
    // Selects without telling the delegate; ScrollPosition::None leaves the offset as it is.
    void selectItemAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    QList<IndexPath> indexPathsForSelectedItems() const;
    void scrollToItemAtIndexPath(const IndexPath& indexPath, ScrollPosition position,
                                 bool animated);

    // The item the keyboard is on.
    std::optional<IndexPath> focusedItem() const;
    void setFocusedItem(const IndexPath& indexPath);

protected:
    void layoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class CollectionViewFlowLayout;
    void layoutDidChange();
    QSizeF sizeForItemAtIndexPath(const IndexPath& indexPath, const QSizeF& fallback);

    bool isValidRow(int row) const { return row >= 0 && row < m_count; }
    void updateVisibleCells();
    void placeCell(int row, CollectionViewCell* cell);
    void recycle(CollectionViewCell* cell);
    void recycleAll();
    CollectionViewCell* visibleCell(int row) const;

    void tapBegan(const QPointF& location);
    void tapCancelled();
    void tapped(const QPointF& location);
    void unhighlightPressedItem();
    void selectByUser(int row);
    void setSelectedRow(int row, bool selected);

    void moveFocus(int key);
    void updateFocusRing();

    QPointer<CollectionViewFlowLayout> m_layout;
    WeakDelegate<CollectionViewDataSource> m_dataSource;
    WeakDelegate<CollectionViewDelegate> m_delegate;
    QHash<QString, CellFactory> m_factories;
    QHash<QString, QList<QPointer<CollectionViewCell>>> m_reusable;
    std::map<int, QPointer<CollectionViewCell>> m_visible;
    int m_count = 0;
    std::set<int> m_selected;
    bool m_allowsSelection = true;
    int m_pressedRow = -1;
    int m_focusedRow = -1;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    TapGestureRecognizer* m_tap;
    FocusRing* m_focusRing;
};
