#include "platform/ui/Window.h"

#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/ui/PresentationQueue.h"
#include "platform/ui/ViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_activity(new QLabel(this))
    , m_contentArea(new QWidget(this))
    , m_orientation(orientationForSize(QSize(1024, 768))) {
    setWindowTitle(QStringLiteral("QVR"));
    resize(1024, 768);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(20);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    stripLayout->addStretch();
    m_activity->setText(QStringLiteral("\u25CF"));
    m_activity->setToolTip(tr("Network activity"));
    stripLayout->addWidget(m_activity);
    m_layout->addWidget(strip);
    m_layout->addWidget(m_contentArea, 1);
    m_contentArea->setObjectName(QStringLiteral("windowContent"));
    m_contentArea->setLayout(new QVBoxLayout);
    m_contentArea->layout()->setContentsMargins(0, 0, 0, 0);

    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    connect(&indicator, &NetworkActivityIndicatorManager::visibilityChanged, this,
            &Window::updateActivityIndicator);
    updateActivityIndicator();
}

Window::~Window() {
    // The root's view is a child of this window: the controller goes first, while it exists.
    delete m_root.data();
}

void Window::setContentWidget(QWidget* content) {
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        m_contentArea->layout()->addWidget(content);
}

bool Window::isActivityIndicatorShown() const {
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
    delete old;
    if (controller && isVisible()) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void Window::sendAppearance(bool appearing) {
    if (!m_root)
        return;
    const QList<ViewController*> shown = PresentationQueue::shownControllers(m_root);
    for (ViewController* controller : shown)
        controller->beginAppearanceTransition(appearing, false);
    for (ViewController* controller : shown)
        controller->endAppearanceTransition();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        sendAppearance(true);
}

void Window::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        sendAppearance(false);
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const InterfaceOrientation turned = orientationForSize(event->size());
    if (isPortrait(turned) == isPortrait(m_orientation))
        return;
    const InterfaceOrientation from = m_orientation;
    m_orientation = turned;
    if (!m_root)
        return;
    // A resize has no animation of its own to follow.
    m_root->sendWillRotate(turned, 0.0);
    m_root->sendDidRotate(from);
}
