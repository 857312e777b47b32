#pragma once

#include <QString>

class QAbstractButton;

// The alert on screen in the alerts' host window, as a person sees it.
namespace Alerts {

// Empty when no alert shows, or it has no such text.
QString title();
QString message();
// Its first button, or null when no alert shows.
QAbstractButton* button();
// Taps the first button of every alert on screen, the topmost first, each once the events
// before it have been handled.
void dismissAll();

} // namespace Alerts
