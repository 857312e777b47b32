/*
 * Returns true without looking at the new bounds, so scrolling and resizing are treated alike.
 */
#include "screens/views/QVRFlowLayout.h"

QVRFlowLayout::QVRFlowLayout(QObject* parent)
    : CollectionViewFlowLayout(parent) {}

bool QVRFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const {
    return true;
}
