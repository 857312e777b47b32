#pragma once

#include <QSize>

class ViewController;

// The small sheets of the screens (the busy overlay, the login form): form sheets with the
// cross-dissolve transition, presented without animation, that size their container themselves.
namespace QVRSheet {
// The presentation owns the sheet.
void present(ViewController* presenter, ViewController* sheet);
// From the sheet's viewDidAppear: its container (the superview of its view) takes the size and
// the corner radius.
void fitContainer(ViewController& sheet, const QSize& size, double cornerRadius);
} // namespace QVRSheet
