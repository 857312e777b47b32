/*
 * Places the status strip and the content, and turns Qt's show, hide, resize and state events into
 * appearance calls, rotation calls and background notifications. The root controller is owned here
 * but its view belongs to the controller, so m_content lets go of that view before the controller
 * is deleted. Appearance calls go out in begin and end pairs, and m_inBackground filters repeats
 * so that each change is posted once.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/ui/PresentationQueue.h"
#include "platform/ui/ViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int statusStripHeight = 20;
}

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_strip(new QWidget(this))
    , m_activity(new QLabel(m_strip))
    , m_contentArea(new QWidget(this))
    , m_orientation(orientationForSize(QSize(1024, 768))) {
    setWindowTitle(QStringLiteral("QVR"));
    resize(1024, 768);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    stripLayout->addStretch();
    m_activity->setText(QStringLiteral("\u25CF"));
    m_activity->setToolTip(tr("Network activity"));
    stripLayout->addWidget(m_activity);
    // A window not yet shown gets its resize event only when it is shown, so the parts are placed
    // here for the time before.
    placeParts();
    m_contentArea->setObjectName(QStringLiteral("windowContent"));
    m_contentArea->setLayout(new QVBoxLayout);
    m_contentArea->layout()->setContentsMargins(0, 0, 0, 0);

    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    connect(&indicator, &NetworkActivityIndicatorManager::visibilityChanged, this,
            &Window::updateActivityIndicator);
    // The signal tells only of later changes; the present state has to be read once.
    updateActivityIndicator();
}

Window::~Window() {
    // The root's view is a child of this window: the controller goes first, while it exists.
    delete m_root.data();
}

void Window::setContentWidget(QWidget* content) {
    if (m_content == content)
        return;
    // m_content is a QPointer: content already destroyed elsewhere reads as null, and deleting
    // null does nothing.
    delete m_content;
    m_content = content;
    if (content)
        m_contentArea->layout()->addWidget(content);
}

bool Window::isActivityIndicatorShown() const {
    // Not isVisible, which would be false whenever the window or the strip is hidden, whatever the
    // indicator's own state.
    return !m_activity->isHidden();
}

void Window::updateActivityIndicator() {
    m_activity->setVisible(
        NetworkActivityIndicatorManager::sharedManager().isNetworkActivityIndicatorVisible());
}

ViewController* Window::rootViewController() const {
    return m_root;
}

void Window::setRootViewController(ViewController* controller) {
    if (m_root == controller)
        return;
    ViewController* old = m_root;
    // The old screen disappears while its view is still in place. In a hidden window no appearance
    // calls are made here; showEvent makes them for the root of that moment.
    if (old && isVisible()) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    m_root = controller;
    if (controller) {
        controller->setParent(this);
        // The old root's view is not this window's to delete: its controller does that.
        if (old && m_content == old->view())
            m_content = nullptr;
        setContentWidget(controller->view());
    } else if (old && m_content == old->view()) {
        m_content = nullptr;
    }
    // Deleted only after the new view is in and m_content no longer points to the old one, so the
    // old view is not deleted twice.
    delete old;
    if (controller && isVisible()) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void Window::sendAppearance(bool appearing) {
    if (!m_root)
        return;
    // The list is taken once, so each controller that gets a begin also gets its end, even if the
    // calls change what is presented.
    const QList<ViewController*> shown = PresentationQueue::shownControllers(m_root);
    for (ViewController* controller : shown)
        controller->beginAppearanceTransition(appearing, false);
    for (ViewController* controller : shown)
        controller->endAppearanceTransition();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when minimising or restoring; they move
    // the application to the background or back but are no appearance of the screens.
    if (!event->spontaneous())
        sendAppearance(true);
    if (!isMinimized())
        setInBackground(false);
}

void Window::hideEvent(QHideEvent* event) {
    // Out of sight first, as a device going to its home screen does before anything else.
    setInBackground(true);
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        sendAppearance(false);
}

void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt counts a minimised window as visible, so minimising passes this test. A hidden window is
    // already in the background, and a change of its state must not bring it back.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        setInBackground(isMinimized());
}

// Minimising may arrive both as a state change and as a hide event; the second one stops here.
void Window::setInBackground(bool background) {
    if (m_inBackground == background)
        return;
    m_inBackground = background;
    NotificationCenter::defaultCenter().post(background
                                                 ? UIApplicationDidEnterBackgroundNotification
                                                 : UIApplicationWillEnterForegroundNotification,
                                             Application::sharedApplication());
}

void Window::setStatusBarHidden(bool hidden) {
    if (m_statusBarHidden == hidden)
        return;
    m_statusBarHidden = hidden;
    placeParts();
}

// At a height of 768 the content starts at 20 and is 748 high; with the strip hidden it starts at
// 0 and takes all 768.
void Window::placeParts() {
    const int strip = m_statusBarHidden ? 0 : statusStripHeight;
    m_strip->setVisible(!m_statusBarHidden);
    m_strip->setGeometry(0, 0, width(), statusStripHeight);
    m_contentArea->setGeometry(0, strip, width(), height() - strip);
}

// The parts are placed by hand, not by a layout: a layout would resize the screens before
// this event, and screens must hear will-rotate before they take the new size.
void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const InterfaceOrientation turned = orientationForSize(event->size());
    const InterfaceOrientation from = m_orientation;
    // Only a change between portrait and landscape counts; other resizes just place the parts.
    const bool rotates = isPortrait(turned) != isPortrait(from);
    // Set before the calls, so a screen that asks the window during will-rotate already gets the
    // new orientation.
    m_orientation = turned;
    // A resize has no animation of its own to follow.
    if (rotates && m_root)
        m_root->sendWillRotate(turned, 0.0);
    placeParts();
    if (rotates && m_root)
        m_root->sendDidRotate(from);
}
