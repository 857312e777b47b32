#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// A flow layout that lays itself out anew on every bounds change: when the collection view
// turns with the device, and as it scrolls.
class QVRFlowLayout : public CollectionViewFlowLayout {
    Q_OBJECT
public:
    explicit QVRFlowLayout(QObject* parent = nullptr);

    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override;
};
