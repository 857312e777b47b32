#pragma once

#include <QEvent>

// Events by which a person acts on a widget: keys, pointer, wheel, touch and pen. Layers that
// hold a window's input (alerts, presentations) stop these for the widgets they cover.
bool isInputEvent(QEvent::Type type);
