/*
 * Shows a spinner in a small sheet over a screen. presentFrom creates the controller and passes it
 * to QVRSheet; loadView builds the views, viewDidLoad sets the preferred size and starts the
 * spinner, and viewDidAppear sizes and rounds the container. The later steps rely on the pointers
 * that loadView stores.
 */
#include "screens/views/QVRRefreshOverlayView.h"

#include "core/ui/UIColorQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/View.h"
#include "screens/views/QVRSheet.h"

#include <QVBoxLayout>

QVRRefreshOverlayView::QVRRefreshOverlayView(QObject* parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("QVRRefreshOverlayView"));
}

QVRRefreshOverlayView* QVRRefreshOverlayView::presentFrom(ViewController* presenter) {
    // Without a presenter no overlay is created, so a caller has to expect null.
    if (!presenter)
        return nullptr;
    auto* overlay = new QVRRefreshOverlayView;
    QVRSheet::present(presenter, overlay);
    return overlay;
}

QWidget* QVRRefreshOverlayView::loadView() {
    auto* overlay = new View;
    overlay->setBackgroundColor(UIColorQVR::QVRSettingsBackgroundColor());

    auto* panel = new View(overlay);
    panel->setObjectName(QStringLiteral("backgroundView"));
    panel->setBackgroundColor(UIColorQVR::QVRBackgroundColor());
    m_backgroundView = panel;

    auto* spinner = new ActivityIndicator(panel);
    spinner->setObjectName(QStringLiteral("activityIndicator"));
    spinner->setStyle(ActivityIndicator::Style::Large);
    spinner->setColor(UIColorQVR::tabBarSelectedTextColor());
    spinner->setAccessibleName(LocalizedString(QStringLiteral("loading")));
    m_activityIndicator = spinner;

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(spinner, 0, Qt::AlignCenter);
    auto* layout = new QVBoxLayout(overlay);
    // The margin leaves a rim of the overlay's own colour around the panel: at 100 by 100 the
    // panel gets 88 by 88.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(panel);
    return overlay;
}

void QVRRefreshOverlayView::viewDidLoad() {
    ViewController::viewDidLoad();
    setPreferredContentSize(overlaySize);
    m_activityIndicator->startAnimating();
}

void QVRRefreshOverlayView::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    QVRSheet::fitContainer(*this, overlaySize, containerCornerRadius);
    // The cast holds because loadView returns a View as the root; another root type there would
    // break it.
    auto* overlay = static_cast<View*>(view());
    overlay->setCornerRadius(containerCornerRadius);
    m_backgroundView->setCornerRadius(backgroundCornerRadius);
    overlay->setClipsToBounds(false);
}
