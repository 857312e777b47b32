/*
 * Lays a mouse-transparent widget over a sibling item and strokes a rounded outline just inside
 * its edge. showAround copies the item's geometry at the time of the call, so call it again when
 * the item moves or resizes.
 */
#include "platform/ui/FocusRing.h"

#include <QPainter>

namespace {

constexpr int kWidth = 3;

} // namespace

FocusRing::FocusRing(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::showAround(QWidget* item) {
    m_item = item;
    // Geometry is relative to the parent, so only a sibling's rectangle can be copied as it is.
    if (!item || item->parentWidget() != parentWidget() || item->isHidden()) {
        hide();
        return;
    }
    setGeometry(item->geometry());
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth));
    painter.setBrush(Qt::NoBrush);
    // Half the pen, 1.5 for a width of 3, keeps the whole stroke inside the widget instead of
    // clipping its outer half.
    const qreal inset = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}
