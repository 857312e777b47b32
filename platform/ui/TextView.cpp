/*
 * Keeps the colour, alignment and line limit of a text view: colour and alignment changes only
 * repaint, while the line limit and the font go through textChanged, which also tells the layout
 * that the size may differ.
 */
#include "platform/ui/TextView.h"

#include <QEvent>

#include <algorithm>

TextView::TextView(int numberOfLines, QWidget* parent)
    : View(parent)
    , m_numberOfLines(std::max(0, numberOfLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TextView::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

QColor TextView::textColor() const {
    return m_textColor.isValid() ? m_textColor : palette().color(QPalette::WindowText);
}

void TextView::setTextAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped: AlignRight | AlignTop is kept as AlignRight.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TextView::setNumberOfLines(int lines) {
    // Negative counts become 0, the value for no limit.
    m_numberOfLines = std::max(0, lines);
    textChanged();
}

void TextView::textChanged() {
    updateGeometry();
    update();
}

void TextView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        textChanged();
    View::changeEvent(event);
}
