#pragma once

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The busy overlay a screen shows while it loads: a small rounded sheet with a spinner. Each
// showing is a new overlay; its presentation owns it, so it goes after its dismissal.
class QVRRefreshOverlayView : public ViewController {
    Q_OBJECT
public:
    explicit QVRRefreshOverlayView(QObject* parent = nullptr);

    // A new overlay presented from the screen as a form sheet with the cross-dissolve transition,
    // without animation. The screen keeps it (as a QPointer) to dismiss it without animation.
    static QVRRefreshOverlayView* presentFrom(ViewController* presenter);

    void viewDidLoad() override;
    // Sizes and rounds the sheet's container.
    void viewDidAppear(bool animated) override;

    // The rounded panel inside the overlay; null until the view has loaded.
    View* backgroundView() const { return m_backgroundView; }
    ActivityIndicator* activityIndicator() const { return m_activityIndicator; }

    static constexpr QSize overlaySize{100, 100};
    static constexpr qreal containerCornerRadius = 8;
    static constexpr qreal backgroundCornerRadius = 6;

protected:
    QWidget* loadView() override;

private:
    QPointer<View> m_backgroundView;
    QPointer<ActivityIndicator> m_activityIndicator;
};
