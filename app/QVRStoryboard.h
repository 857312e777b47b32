#pragma once

#include "platform/ui/Storyboard.h"

// The application's main storyboard: a tab bar of the home, A-to-Z and live screens (each in a
// navigation controller) and the settings split view, and the segues the screens perform.
// Screens not built yet are placeholder scenes showing their title.
class QVRStoryboard : public Storyboard {
    Q_OBJECT
public:
    // The initial scene.
    static const QString rootScene;

    explicit QVRStoryboard(QObject* parent = nullptr);

private:
    void registerScenes();
    void registerSegues();
};
