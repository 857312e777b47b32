#include "platform/ui/StillOpacityEffect.h"

#include <QPainter>

StillOpacityEffect::StillOpacityEffect(QObject* parent)
    : QGraphicsOpacityEffect(parent) {}

void StillOpacityEffect::draw(QPainter* painter) {
    if (opacity() <= 0.0)
        return;
    // Logical coordinates, so the same picture serves the screen and any grab of it.
    if (m_still.isNull())
        m_still = sourcePixmap(Qt::LogicalCoordinates, &m_offset);
    if (m_still.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->drawPixmap(m_offset, m_still);
    painter->restore();
}
