/*
 * Breaks the items of section 0 into lines and keeps a frame for each item, worked out lazily. The
 * setters only mark the layout stale and tell the collection view; the next query of the content
 * size, a frame or a rectangle runs the pass once and stores its results for later queries. The
 * pass reads the item count and sizes through the collection view, and without one it yields no
 * items. Its lines are stored in scroll order, which the rectangle search relies on.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace {

// Slack for rounding, so that items which exactly fill a line are not pushed to the next one by a
// tiny error in the sum.
constexpr qreal kTolerance = 0.001;

qreal nonNegative(qreal value) {
    // NaN and infinity become 0 too, since a single one would spoil the positions of all items
    // after it.
    return std::isfinite(value) ? std::max<qreal>(0, value) : 0.0;
}

} // namespace

CollectionViewFlowLayout::CollectionViewFlowLayout(QObject* parent)
    : QObject(parent) {}

void CollectionViewFlowLayout::setItemSize(const QSizeF& size) {
    m_itemSize = QSizeF(nonNegative(size.width()), nonNegative(size.height()));
    changed();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(qreal spacing) {
    m_lineSpacing = nonNegative(spacing);
    changed();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(qreal spacing) {
    m_interitemSpacing = nonNegative(spacing);
    changed();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF& inset) {
    m_sectionInset = QMarginsF(nonNegative(inset.left()), nonNegative(inset.top()),
                               nonNegative(inset.right()), nonNegative(inset.bottom()));
    changed();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    if (direction == m_scrollDirection)
        return;
    m_scrollDirection = direction;
    changed();
}

void CollectionViewFlowLayout::changed() {
    // Stale first: the collection view may query the layout while it handles the change, and must
    // not get the old frames.
    invalidateLayout();
    if (m_collectionView)
        m_collectionView->layoutDidChange();
}

CollectionView* CollectionViewFlowLayout::collectionView() const {
    return m_collectionView;
}

void CollectionViewFlowLayout::setCollectionView(CollectionView* view) {
    m_collectionView = view;
    invalidateLayout();
}

void CollectionViewFlowLayout::invalidateLayout() {
    m_prepared = false;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(
    const QRectF& newBounds) const {
    return newBounds.size() != m_preparedSize;
}

void CollectionViewFlowLayout::prepareIfNeeded() {
    if (m_prepared)
        return;
    // Set before the pass, because the pass calls out through the collection view and a query
    // coming back from there would otherwise start it again.
    m_prepared = true;
    ++m_preparedCount;
    // The pass measures against this size, and shouldInvalidateLayoutForBoundsChange() compares
    // new bounds with it.
    m_preparedSize = m_collectionView ? QSizeF(m_collectionView->size()) : QSizeF();
    prepareLayout();
}

QSizeF CollectionViewFlowLayout::collectionViewContentSize() {
    prepareIfNeeded();
    return m_contentSize;
}

QRectF CollectionViewFlowLayout::frameForItemAtIndexPath(const IndexPath& indexPath) {
    prepareIfNeeded();
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= int(m_frames.size()))
        return {};
    return m_frames[size_t(indexPath.row)];
}

QList<IndexPath> CollectionViewFlowLayout::indexPathsForItemsInRect(const QRectF& rect) {
    prepareIfNeeded();
    const bool vertical = m_scrollDirection == ScrollDirection::Vertical;
    const qreal start = vertical ? rect.top() : rect.left();
    const qreal end = vertical ? rect.bottom() : rect.right();
    // Lines are in order along the scroll direction.
    auto line = std::partition_point(m_lines.begin(), m_lines.end(),
                                     [start](const Line& each) { return each.end <= start; });
    QList<IndexPath> found;
    for (; line != m_lines.end() && line->start < end; ++line) {
        for (int row = line->first; row < line->first + line->count; ++row) {
            // A line in range can still hold items outside the rectangle, across the scroll
            // direction or thinner than their line. Items without width or height intersect
            // nothing and are not found.
            if (m_frames[size_t(row)].intersects(rect))
                found.append(IndexPath::indexPathForRow(row, 0));
        }
    }
    return found;
}

void CollectionViewFlowLayout::prepareLayout() {
    m_frames.clear();
    m_lines.clear();
    const int count = m_collectionView ? m_collectionView->numberOfItemsInSection(0) : 0;
    const bool vertical = m_scrollDirection == ScrollDirection::Vertical;
    // Along the scroll direction ("main") and across it ("cross").
    const auto main = [vertical](const QSizeF& size) {
        return vertical ? size.height() : size.width();
    };
    const auto cross = [vertical](const QSizeF& size) {
        return vertical ? size.width() : size.height();
    };
    const QMarginsF& inset = m_sectionInset;
    const qreal mainStart = vertical ? inset.top() : inset.left();
    const qreal mainEnd = vertical ? inset.bottom() : inset.right();
    const qreal crossStart = vertical ? inset.left() : inset.top();
    const qreal crossEnd = vertical ? inset.right() : inset.bottom();
    const QSizeF bounds = m_preparedSize;
    const qreal available = cross(bounds) - crossStart - crossEnd;

    std::vector<QSizeF> sizes;
    sizes.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const QSizeF size = m_collectionView->sizeForItemAtIndexPath(
            IndexPath::indexPathForRow(row, 0), m_itemSize);
        // Sizes from the delegate have not passed setItemSize(), so they are cleaned here.
        sizes.emplace_back(nonNegative(size.width()), nonNegative(size.height()));
    }
    m_frames.reserve(sizes.size());

    qreal position = mainStart;
    qreal widestLine = 0;
    // Negative until a full line of two or more items has set it.
    qreal fullLineSpacing = -1;
    for (int first = 0; first < count;) {
        // The first item is taken without a fit check, so one too long for the view gets a line to
        // itself and the loop still advances.
        int items = 1;
        qreal used = cross(sizes[size_t(first)]);
        qreal thickness = main(sizes[size_t(first)]);
        // With 340 available, items 100 long and a spacing of 10, the line grows from 100 to 210
        // to 320; a fourth item would need 430, so it holds three.
        while (first + items < count &&
               used + m_interitemSpacing + cross(sizes[size_t(first + items)]) <=
                   available + kTolerance) {
            used += m_interitemSpacing + cross(sizes[size_t(first + items)]);
            thickness = std::max(thickness, main(sizes[size_t(first + items)]));
            ++items;
        }
        const qreal itemsLength = used - (items - 1) * m_interitemSpacing;
        // Full: one more item like its last would not fit.
        const bool full = first + items < count ||
                          used + m_interitemSpacing + cross(sizes[size_t(first + items - 1)]) >
                              available + kTolerance;
        qreal spacing = m_interitemSpacing;
        if (items > 1 && full) {
            // The same line spreads its 300 of items over 340, giving gaps of (340 - 300) / 2 = 20
            // instead of 10.
            spacing = (available - itemsLength) / (items - 1);
            fullLineSpacing = spacing;
        } else if (items > 1 && fullLineSpacing >= 0 &&
                   itemsLength + (items - 1) * fullLineSpacing <= available + kTolerance) {
            // A last line of two such items takes the gap of 20 as well, since 200 + 20 fits, and
            // so stands under the columns above.
            spacing = fullLineSpacing;
        }
        qreal along = crossStart;
        for (int row = first; row < first + items; ++row) {
            const QSizeF& size = sizes[size_t(row)];
            const qreal at = position + (thickness - main(size)) / 2;
            m_frames.push_back(vertical ? QRectF(QPointF(along, at), size)
                                        : QRectF(QPointF(at, along), size));
            along += cross(size) + spacing;
        }
        widestLine = std::max(widestLine, itemsLength + (items - 1) * spacing);
        m_lines.push_back({position, position + thickness, first, items});
        position += thickness + m_lineSpacing;
        first += items;
    }

    // Uses the end of the last line rather than position, which already includes a line spacing
    // too many. Without items only the two insets remain.
    const qreal mainLength = (m_lines.empty() ? mainStart : m_lines.back().end) + mainEnd;
    // At least the view's own extent, more when an item is too long: 400 with insets of 10 makes
    // 420 in a view of 320.
    const qreal crossLength = std::max(cross(bounds), crossStart + widestLine + crossEnd);
    m_contentSize = vertical ? QSizeF(crossLength, mainLength) : QSizeF(mainLength, crossLength);
}
