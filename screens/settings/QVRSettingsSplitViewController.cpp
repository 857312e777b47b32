/*
 * Lays two decorations over the split view: a gradient along the bottom and a narrow strip beside
 * the menu column. Both start with provisional frames and are then bound by constraints. Because
 * the strip is placed relative to the menu's view, an event filter on that view has the
 * container's layout redone when the menu moves or changes size.
 */
#include "screens/settings/QVRSettingsSplitViewController.h"

#include "core/ui/UIColorQVR.h"
#include "platform/ui/AnchorLayout.h"

#include <QEvent>

namespace {

// Where the decorations start before the constraints place them: above a tab bar of 56.
constexpr int tabBarHeight = 56;
// Equals the bar's 56 plus the gradient's 76: in a container 768 high the gradient first covers
// 636 to 712 and ends where the bar begins.
constexpr int gradientTop = 132;

} // namespace

QVRSettingsSplitViewController::QVRSettingsSplitViewController(QObject* parent)
    : SplitViewController(parent) {}

void QVRSettingsSplitViewController::viewDidLoad() {
    SplitViewController::viewDidLoad();
    QWidget* container = view();
    // Focus rings in the accent, over both columns.
    View::setTintColor(container, UIColorQVR::QVRSignupLinkColor());

    auto* gradient = new ImageView(container);
    gradient->setObjectName(QStringLiteral("gradientImageView"));
    gradient->setImageNamed(QStringLiteral("decal_main_bottom"));
    gradient->setContentMode(ImageView::ContentMode::ScaleToFill);
    gradient->setGeometry(0, container->height() - gradientTop, container->width(),
                          int(gradientHeight));
    // Decorations: taps go through to the screens beneath.
    gradient->setAttribute(Qt::WA_TransparentForMouseEvents);
    gradient->setVisible(true);
    gradient->raise();
    m_gradient = gradient;

    auto* strip = new View(container);
    strip->setObjectName(QStringLiteral("settingsTabBarShadow"));
    strip->setGeometry(0, 0, int(stripWidth), container->height() - tabBarHeight);
    strip->setBackgroundColor(UIColorQVR::colorFromHexString(QStringLiteral("0f1011")));
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    strip->show();
    // Raised after the gradient, so the strip lies on top where the two cross.
    strip->raise();
    m_strip = strip;

    // Without a menu the strip gets no constraints and keeps the frame set above, and no event
    // filter is installed.
    QWidget* menu = masterViewController() ? masterViewController()->view() : nullptr;
    QList<LayoutConstraintPtr> constraints;
    const QHash<QString, QWidget*> gradientViews{{QStringLiteral("gradientImageView"), gradient}};
    constraints += LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("H:|-0-[gradientImageView]-0-|"), {}, gradientViews);
    constraints += LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("V:[gradientImageView(height)]-0-|"),
        {{QStringLiteral("height"), gradientHeight}}, gradientViews);
    if (menu) {
        const QHash<QString, QWidget*> stripViews{{QStringLiteral("tabBar"), menu},
                                                  {QStringLiteral("settingsTabBarShadow"), strip}};
        // The strip begins at the menu's right edge: beside a menu 200 wide at the left border it
        // covers 200 to 204.
        constraints += LayoutConstraint::constraintsWithVisualFormat(
            QStringLiteral("H:[tabBar]-0-[settingsTabBarShadow(width)]"),
            {{QStringLiteral("width"), stripWidth}}, stripViews);
        constraints += LayoutConstraint::constraintsWithVisualFormat(
            QStringLiteral("V:|-0-[settingsTabBarShadow]-0-|"), {}, stripViews);
        menu->installEventFilter(this);
    }
    if (AnchorLayout* layout = AnchorLayout::forView(container))
        layout->addConstraints(constraints);
}

bool QVRSettingsSplitViewController::eventFilter(QObject* watched, QEvent* event) {
    const bool menuMoved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (menuMoved && masterViewController() && watched == masterViewController()->view()) {
        // Marks the layout as stale, so that it runs again and places the strip at the menu's new
        // edge. The event itself is not consumed here.
        if (QLayout* layout = view()->layout())
            layout->invalidate();
    }
    return SplitViewController::eventFilter(watched, event);
}
