/*
 * Shows alerts as child widgets laid over a host, or as a modal window when there is no host.
 * show() picks the host, builds the widgets and hands a shared reference to the AlertViewStack
 * singleton, whose application-wide event filter keeps input from the rest of the host's window. A
 * button click or Escape leads to dismissWithClickedButtonIndex(), which runs the handlers before
 * and after taking down the view. The widgets refer to the alert weakly and the alert tracks them
 * with QPointer, since either side may go first.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Application.h"
#include "platform/ui/InputEvents.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <vector>

// The visible alerts, oldest first; it keeps them alive and holds the window's input for the
// topmost one of each window.
class AlertViewStack : public QObject {
public:
    static AlertViewStack& instance() {
        static AlertViewStack stack;
        return stack;
    }

    void push(std::shared_ptr<AlertView> alert) {
        m_alerts.push_back(std::move(alert));
        // The filter goes in with the first alert and out with the last, so events take this
        // detour only while an alert is shown.
        if (m_alerts.size() == 1)
            qApp->installEventFilter(this);
    }

    // The caller keeps the alert alive while it still runs code of it.
    void remove(const AlertView* alert) {
        std::erase_if(m_alerts, [alert](const auto& shown) { return shown.get() == alert; });
        // The stack is a function-local static and may outlive the application object; then there
        // is no filter left to take off.
        if (m_alerts.empty() && qApp)
            qApp->removeEventFilter(this);
    }

    // Alerts stay above whatever else the host shows, the newest on top.
    void raiseOn(const QWidget* host) const {
        // Going from oldest to newest matters: each raise() puts a layer above those raised before
        // it, so the newest ends on top.
        for (const auto& alert : m_alerts) {
            if (alert->m_host == host && alert->m_view)
                alert->m_view->raise();
        }
    }

protected:
    // Sees events before their receivers do; returning true drops them. Widgets in windows without
    // a hosted alert, and those inside the topmost alert, get theirs as usual. An older alert in
    // the same window counts as outside, so it gets no input until the newer one is answered.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool focus = event->type() == QEvent::FocusIn;
        if (!focus && !isInputEvent(event->type()))
            return false;
        // Qt gives window-system input to a QWindow first and then to a widget in it. The first
        // passes here, the second is caught.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        const AlertView* top = topmostOn(widget->window());
        if (!top || !top->m_view || top->m_view == widget || top->m_view->isAncestorOf(widget))
            return false;
        // FocusIn reports a change that has already happened, so dropping it would not move the
        // focus back. The event goes through, and the alert takes the focus again once control
        // returns to the event loop.
        if (focus) {
            QMetaObject::invokeMethod(
                top->m_view,
                [view = top->m_view] {
                    // Not to an alert answered meanwhile: its view is hidden and about to go.
                    if (view && view->isVisible())
                        view->setFocus();
                },
                Qt::QueuedConnection);
            return false;
        }
        return true;
    }

private:
    const AlertView* topmostOn(const QWidget* window) const {
        // Searches from the newest. Windows are compared, not hosts, because a host may be a
        // widget deep inside its window. An alert without a host is not found here; its
        // application modality blocks the other windows instead.
        for (auto it = m_alerts.rbegin(); it != m_alerts.rend(); ++it) {
            const QWidget* host = (*it)->m_host;
            if (host && host->window() == window)
                return it->get();
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<AlertView>> m_alerts;
};

namespace {

// The QPointer turns null when the widget is destroyed, and hostWindow() then falls through to its
// next choice.
QPointer<QWidget>& explicitHost() {
    static QPointer<QWidget> host;
    return host;
}

bool isAlertWindow(const QWidget* widget) {
    return widget->property("qvrAlertView").toBool();
}

// The dimmed layer over the whole host; without a host, a small window of its own that only its
// buttons close.
class AlertLayer : public QWidget {
public:
    // Escape answers as the cancel button would.
    std::function<void()> escape;

    explicit AlertLayer(QWidget* host)
        : QWidget(host, host ? Qt::WindowFlags() : Qt::Dialog) {
        // isAlertWindow() reads this mark, so that an alert without a host, itself a top-level
        // window, is not picked as the host of the next alert.
        setProperty("qvrAlertView", true);
        if (!host) {
            setWindowModality(Qt::ApplicationModal);
            return;
        }
        setGeometry(host->rect());
        // The layer is not part of the host's layout, so it learns of a new host size by watching
        // the host's events. The same filter notices children added later, which would otherwise
        // be stacked above the alert.
        host->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!parentWidget())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 120));
    }

    void closeEvent(QCloseEvent* event) override { event->ignore(); }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && escape) {
            event->accept();
            // The answer hides the layer and deletes it with deleteLater(), so the layer still
            // exists when this call returns.
            escape();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parentWidget())
            return false;
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            AlertViewStack::instance().raiseOn(parentWidget());
        return false;
    }
};

// The application's dark look: a charcoal panel, white title, grey text, the accent on focus.
const char* const panelStyle = R"(
#alertPanel { background: #1F2224; border: 1px solid #3A3F43; border-radius: 10px; }
#alertPanel QLabel { background: transparent; font-family: "Open Sans"; border: none; }
#alertTitle { color: #FFFFFF; font-weight: 600; font-size: 17px; }
#alertMessage { color: #CCCCCC; font-size: 14px; }
#alertPanel QPushButton { color: #FFFFFF; background: transparent; border: none;
                          border-top: 1px solid #3A3F43; padding: 11px; font-size: 15px;
                          font-family: "Open Sans"; outline: none; }
#alertPanel QPushButton:focus { color: #E90800; font-weight: 600; outline: none; }
#alertPanel QPushButton:pressed { background: #2C3134; }
)";

QLabel* addLabel(QBoxLayout* layout, const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    // Markup in a title or message is shown literally instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return label;
}

} // namespace

std::shared_ptr<AlertView> AlertView::alertViewWithTitle(const QString& title,
                                                         const QString& message,
                                                         const QString& cancelButtonTitle,
                                                         const QStringList& otherButtonTitles) {
    return std::shared_ptr<AlertView>(
        new AlertView(title, message, cancelButtonTitle, otherButtonTitles));
}

AlertView::AlertView(QString title, QString message, const QString& cancelButtonTitle,
                     const QStringList& otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message)) {
    // Only a null title leaves the cancel button out. When present it is appended first, which
    // makes it button 0.
    if (!cancelButtonTitle.isNull()) {
        m_cancelButtonIndex = 0;
        m_buttonTitles.append(cancelButtonTitle);
    }
    m_buttonTitles.append(otherButtonTitles);
}

AlertView::~AlertView() {
    // The last reference may go inside one of the alert's own button signals.
    if (m_view)
        m_view->deleteLater();
}

QString AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles.at(index) : QString();
}

int AlertView::firstOtherButtonIndex() const {
    // Cancel plus two others gives 1, and others without a cancel button give 0. With a cancel
    // button alone, 1 is not below the count of 1, so the result is -1.
    const int first = m_cancelButtonIndex == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

QWidget* AlertView::view() const {
    return m_view;
}

QAbstractButton* AlertView::buttonAtIndex(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).data() : nullptr;
}

void AlertView::setHostWindow(QWidget* window) {
    explicitHost() = window;
}

QWidget* AlertView::hostWindow() {
    if (QWidget* host = explicitHost())
        return host;
    if (const Application* application = Application::sharedApplication()) {
        if (Window* window = application->window())
            return window;
    }
    QWidget* active = QApplication::activeWindow();
    if (active && !isAlertWindow(active))
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !isAlertWindow(widget))
            return widget;
    }
    return nullptr;
}

void AlertView::show() {
    if (m_visible)
        return;
    QWidget* host = hostWindow();
    buildView(host);
    m_visible = true;
    AlertViewStack& stack = AlertViewStack::instance();
    // Joining the stack must come before taking the focus: otherwise the filter would take an
    // older alert of the same window for the topmost and send the focus back to it.
    // shared_from_this() needs the alert to be owned by a shared_ptr, which the private
    // constructor and the factory ensure.
    stack.push(shared_from_this());
    if (host)
        stack.raiseOn(host);
    m_view->show();
    if (!host)
        m_view->activateWindow();
    // The layer passes the focus on to its focus proxy, the preferred button, if the alert has
    // buttons.
    m_view->setFocus();
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex) {
    if (!m_visible)
        return;
    // Leaving the stack may drop the last other reference. This one keeps the members valid until
    // the did-dismiss handler has returned.
    const std::shared_ptr<AlertView> self = shared_from_this();
    // Copies: a handler may replace itself.
    if (const DismissHandler will = m_willDismiss)
        will(*this, buttonIndex);
    // From here on a further dismiss call, for example from the did-dismiss handler, returns at
    // once.
    m_visible = false;
    forgetView();
    AlertViewStack::instance().remove(this);
    if (const DismissHandler did = m_didDismiss)
        did(*this, buttonIndex);
}

void AlertView::forgetView() {
    if (m_view) {
        // This may run inside the clicked signal of one of the layer's buttons, so the widgets
        // must survive until that call has unwound. Hiding takes them off the screen right away.
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = nullptr;
    m_host = nullptr;
    m_buttons.clear();
}

void AlertView::buildView(QWidget* host) {
    auto* layer = new AlertLayer(host);
    m_view = layer;
    m_host = host;

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("alertPanel"));
    panel->setStyleSheet(QLatin1String(panelStyle));
    panel->setMinimumWidth(280);
    panel->setMaximumWidth(420);
    auto* content = new QVBoxLayout(panel);
    // The bottom margin is 0 so that the buttons end at the panel's lower edge.
    content->setContentsMargins(16, 18, 16, 0);
    content->setSpacing(8);
    if (!m_title.isEmpty())
        addLabel(content, m_title, "alertTitle");
    if (!m_message.isEmpty())
        addLabel(content, m_message, "alertMessage");
    content->addSpacing(8);

    // Two buttons side by side, more in a column; the cancel button first.
    auto* buttons = numberOfButtons() <= 2 ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                           : static_cast<QBoxLayout*>(new QVBoxLayout);
    buttons->setSpacing(0);
    content->addLayout(buttons);
    // The callbacks hold the alert weakly, so its widgets do not extend its life; a call that
    // finds it gone does nothing.
    const std::weak_ptr<AlertView> weak = weak_from_this();
    for (int index = 0; index < numberOfButtons(); ++index) {
        auto* button = new QPushButton(m_buttonTitles.at(index));
        // Return and Enter tap the button that has the keyboard, as Space does.
        button->setAutoDefault(true);
        QObject::connect(button, &QPushButton::clicked, button, [weak, index] {
            if (const std::shared_ptr<AlertView> alert = weak.lock())
                alert->dismissWithClickedButtonIndex(index);
        });
        buttons->addWidget(button);
        m_buttons.append(button);
    }
    // m_cancelButtonIndex is 0 or -1, so this comes to button 0 either way. An alert without
    // buttons gets no proxy.
    if (QAbstractButton* preferred =
            buttonAtIndex(m_cancelButtonIndex >= 0 ? m_cancelButtonIndex : 0))
        layer->setFocusProxy(preferred);
    // Without a cancel button, escape stays empty and the key goes on to QWidget's own handling.
    if (m_cancelButtonIndex >= 0) {
        layer->escape = [weak, index = m_cancelButtonIndex] {
            if (const std::shared_ptr<AlertView> alert = weak.lock())
                alert->dismissWithClickedButtonIndex(index);
        };
    }

    auto* outer = new QVBoxLayout(layer);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Stretch 1 against the spacers' 0 lets the panel widen first, up to its maximum of 420. The
    // spacers then share what is left and centre it.
    row->addWidget(panel, 1);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    // A host that goes away takes its alerts with it, without answers.
    QObject::connect(layer, &QObject::destroyed, [weak] {
        const std::shared_ptr<AlertView> alert = weak.lock();
        if (!alert || !alert->m_visible)
            return;
        alert->m_visible = false;
        alert->m_view = nullptr;
        alert->m_buttons.clear();
        AlertViewStack::instance().remove(alert.get());
    });
}
