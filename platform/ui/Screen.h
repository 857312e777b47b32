#pragma once

// The main screen's properties that layouts and image sizes depend on.
namespace Screen {
// Device pixels per point of the primary screen (1.0 without a screen).
double mainScreenScale();
} // namespace Screen
