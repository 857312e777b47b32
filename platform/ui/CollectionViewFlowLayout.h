#pragma once

#include "platform/foundation/IndexPath.h"

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <vector>

class CollectionView;

// Items of one section in lines: side by side until a line is full, then the next line. Lines
// stack along the scroll direction (rows when it is vertical, columns when horizontal), at
// least the line spacing apart; within a full line the items spread evenly over its length,
// at least the inter-item spacing apart, and the last line keeps that spacing, so equal items
// stand in a grid. An item of a line that is thicker than it is centred across the line. Item
// sizes come from the delegate of the collection view, else itemSize.
class CollectionViewFlowLayout : public QObject {
    Q_OBJECT
public:
    enum class ScrollDirection { Vertical, Horizontal };

    explicit CollectionViewFlowLayout(QObject* parent = nullptr);

    // Every setter makes the layout stale.
    void setItemSize(const QSizeF& size);
    QSizeF itemSize() const { return m_itemSize; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setSectionInset(const QMarginsF& inset);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setScrollDirection(ScrollDirection direction);
    ScrollDirection scrollDirection() const { return m_scrollDirection; }

    CollectionView* collectionView() const;

    // The frames are worked out anew before they are next used, and the collection view places
    // its cells by them.
    void invalidateLayout();
    bool isPrepared() const { return m_prepared; }
    // Whether new bounds of the collection view (its content offset and size) call for a new
    // layout: here when the size differs from the one the layout was made for, not when the
    // content only scrolls.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

    // For the collection view's current bounds; the layout is prepared first when stale.
    QSizeF collectionViewContentSize();
    // Null for an index path outside the section.
    QRectF frameForItemAtIndexPath(const IndexPath& indexPath);
    // In the order of the items.
    QList<IndexPath> indexPathsForItemsInRect(const QRectF& rect);
    // How many times the layout has been worked out.
    int preparedCount() const { return m_preparedCount; }

protected:
    // Works out the frame of every item for the collection view's bounds.
    virtual void prepareLayout();

private:
    friend class CollectionView;
    void setCollectionView(CollectionView* view);
    void prepareIfNeeded();
    void changed();

    // A line of items along the scroll direction: where it starts and ends, and its items.
    struct Line {
        qreal start = 0;
        qreal end = 0;
        int first = 0;
        int count = 0;
    };

    QPointer<CollectionView> m_collectionView;
    QSizeF m_itemSize{50, 50};
    qreal m_lineSpacing = 10;
    qreal m_interitemSpacing = 10;
    QMarginsF m_sectionInset;
    ScrollDirection m_scrollDirection = ScrollDirection::Vertical;

    bool m_prepared = false;
    int m_preparedCount = 0;
    QSizeF m_preparedSize;
    QSizeF m_contentSize;
    std::vector<QRectF> m_frames;
    std::vector<Line> m_lines;
};
