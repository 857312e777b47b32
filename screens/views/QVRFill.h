#pragma once

class QWidget;

namespace QVRFill {
// Pins the subview to all four edges of the screen's view, on the view's anchor layout.
void fillWithSubview(QWidget* view, QWidget* subview);
} // namespace QVRFill
