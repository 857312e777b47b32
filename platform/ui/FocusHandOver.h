#pragma once

#include <QApplication>
#include <QWidget>

namespace FocusHandOver {

// A screen hidden with the focus in it would have Qt hand the focus on to the window's next
// widget (often a tab, ringed) as if Tab had been pressed; the screen that comes takes it instead.
inline void fromLeavingTo(const QWidget* leaving, QWidget* arriving) {
    const QWidget* focus = QApplication::focusWidget();
    if (!leaving || !arriving || !focus || (focus != leaving && !leaving->isAncestorOf(focus)))
        return;
    arriving->setFocus(Qt::OtherFocusReason);
}

} // namespace FocusHandOver
