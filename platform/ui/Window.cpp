#include "platform/ui/Window.h"

#include "platform/net/NetworkActivityIndicatorManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Window::Window(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_activity(new QLabel(this))
    , m_contentArea(new QWidget(this)) {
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
    m_contentArea->setLayout(new QVBoxLayout);
    m_contentArea->layout()->setContentsMargins(0, 0, 0, 0);

    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    connect(&indicator, &NetworkActivityIndicatorManager::visibilityChanged, this,
            &Window::updateActivityIndicator);
    updateActivityIndicator();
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
