/*
 * Shows one presented controller's view over a host widget and draws its way in and out.
 * setProgress drives the transition: a cross dissolve goes through a graphics effect, a vertical
 * cover through the positions set in layoutContents. Event filters on the host and the container
 * bring resizes back to that same layout. A static registry lists the layers taking input, from
 * construction until retire or destruction.
 */
#include "platform/ui/PresentationLayer.h"

#include "platform/ui/Animation.h"
#include "platform/ui/StillOpacityEffect.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Layers are appended as they are built, so the order is oldest first; PresentationQueue walks it
// backwards to meet the newest layer first.
QList<PresentationLayer*>& registry() {
    static QList<PresentationLayer*> layers;
    return layers;
}

constexpr double backdropAlpha = 0.6;

bool takesTabFocus(const QWidget* widget, const QWidget* within) {
    // Visibility is judged up to the layer, so a widget inside a hidden group is passed over.
    return widget != within && within->isAncestorOf(widget) && widget->isEnabled() &&
           widget->isVisibleTo(within) && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

// Both styles are copied here, so changing them on the controller later does not alter a layer
// already built.
PresentationLayer::PresentationLayer(QWidget* host, ViewController* controller)
    : QWidget(host)
    , m_controller(controller)
    , m_style(controller->modalPresentationStyle())
    , m_transition(controller->modalTransitionStyle())
    , m_container(new QWidget(this)) {
    setObjectName(QStringLiteral("presentationLayer"));
    setFocusPolicy(Qt::StrongFocus);
    m_container->setObjectName(m_style == ModalPresentationStyle::FormSheet
                                   ? QStringLiteral("formSheetContainer")
                                   : QStringLiteral("fullScreenContainer"));
    m_container->setAutoFillBackground(true);
    QPalette palette = m_container->palette();
    palette.setColor(QPalette::Window, m_style == ModalPresentationStyle::FormSheet
                                           ? QColor(0x17, 0x18, 0x1A)
                                           : QColor(Qt::black));
    m_container->setPalette(palette);
    m_containerSize = m_style == ModalPresentationStyle::FormSheet ? formSheetSize() : QSize();

    m_view = controller->view();
    m_view->setParent(m_container);
    // Giving a widget a new parent hides it, so it has to be shown again.
    m_view->show();
    m_container->installEventFilter(this);
    host->installEventFilter(this);
    connect(controller, &ViewController::preferredContentSizeChanged, this, [this] {
        if (m_style != ModalPresentationStyle::FormSheet)
            return;
        m_containerSize = formSheetSize();
        layoutContents();
    });
    registry().append(this);
    setGeometry(host->rect());
    layoutContents();
}

PresentationLayer::~PresentationLayer() {
    registry().removeAll(this);
}

QList<PresentationLayer*> PresentationLayer::activeLayers() {
    return registry();
}

QSize PresentationLayer::formSheetSize() const {
    const QSize preferred = m_controller ? m_controller->preferredContentSize() : QSize();
    // A size with either side at 0 or less counts as empty, so 300 × 0 falls back to the default
    // too.
    return preferred.isEmpty() ? defaultFormSheetSize : preferred;
}

double PresentationLayer::transitionDuration() const {
    return m_transition == ModalTransitionStyle::CrossDissolve ? Animation::fadeDuration
                                                               : Animation::slideDuration;
}

void PresentationLayer::setProgress(double progress) {
    m_progress = qBound(0.0, progress, 1.0);
    if (m_transition == ModalTransitionStyle::CrossDissolve && m_progress < 1.0) {
        fade(m_progress);
    } else if (graphicsEffect()) {
        // A finished fade draws without the effect.
        setGraphicsEffect(nullptr);
    }
    layoutContents();
    update();
}

void PresentationLayer::fade(double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // A layer that starts leaving mid-fade takes its still from there on.
    if (m_leaving && !qobject_cast<StillOpacityEffect*>(effect))
        effect = nullptr;
    if (!effect) {
        effect = m_leaving ? new StillOpacityEffect(this) : new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void PresentationLayer::layoutContents() {
    QWidget* host = parentWidget();
    if (!host)
        return;
    const QRect area = host->rect();
    const double hidden =
        m_transition == ModalTransitionStyle::CoverVertical ? 1.0 - m_progress : 0;
    if (m_style == ModalPresentationStyle::FullScreen) {
        // The whole layer slides: in a host 600 high, progress 0.25 puts it 450 pixels down.
        setGeometry(area.translated(0, int(hidden * area.height())));
        m_container->setGeometry(rect());
    } else {
        // The layer gets its geometry before the container, since the container's resize reaches
        // eventFilter, which compares against the layer's own rect.
        setGeometry(area);
        const QSize size = m_containerSize.boundedTo(area.size());
        const QPoint centred((area.width() - size.width()) / 2,
                             (area.height() - size.height()) / 2);
        // The distance from the centred place to the host's lower edge. A 540 × 620 sheet in a
        // 1024 × 768 host rests at (242, 74); at progress 0 it is moved down 694, to 768, just out
        // of sight.
        const int below = int(hidden * (area.height() - centred.y()));
        m_container->setGeometry(QRect(centred + QPoint(0, below), size));
    }
    if (m_view && m_view->parentWidget() == m_container)
        m_view->setGeometry(m_container->rect());
}

void PresentationLayer::focusInside() {
    // A screen that focused one of its fields as it appeared keeps it.
    if (isAncestorOf(window()->focusWidget()))
        return;
    // With focus on the layer itself, Escape reaches keyPressEvent even when the screen has no
    // field to focus.
    setFocus(Qt::OtherFocusReason);
}

// The view is taken out of the container because a widget deletes its children, and the layer is
// deleted after this. If the view has already moved to another parent, it is left there.
void PresentationLayer::retire() {
    m_active = false;
    registry().removeAll(this);
    hide();
    if (m_view && m_view->parentWidget() == m_container)
        m_view->setParent(nullptr);
}

void PresentationLayer::paintEvent(QPaintEvent*) {
    if (m_style != ModalPresentationStyle::FormSheet)
        return;
    // The backdrop darkens as a covering sheet rises: halfway its alpha is 76 of 255, at the end
    // 153. In a cross dissolve the effect already fades the whole layer, so fading the backdrop
    // here as well would apply the progress twice.
    const double dim = m_transition == ModalTransitionStyle::CoverVertical ? m_progress : 1.0;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropAlpha * dim)));
}

void PresentationLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_active && m_controller &&
        m_controller->performEscape()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The backdrop answers taps itself: nothing behind it hears them.
void PresentationLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void PresentationLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

// The focus chain is a ring through the whole window, so widgets outside the layer are stepped
// over. Coming back to the start also returns true, which leaves the focus where it is instead of
// letting Tab search beyond the layer.
bool PresentationLayer::focusNextPrevChild(bool next) {
    QWidget* current = window()->focusWidget();
    if (!current || (current != this && !isAncestorOf(current)))
        current = this;
    QWidget* candidate = current;
    while (true) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            return true;
        if (takesTabFocus(candidate, this)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool PresentationLayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize)
        return false;
    if (watched == parentWidget()) {
        layoutContents();
    } else if (watched == m_container && m_style == ModalPresentationStyle::FormSheet) {
        // A screen sized its container: keep that size, centred.
        const QSize size = m_container->size();
        // A size that differs from the wanted one, cut to the layer, came from the screen and
        // becomes the wanted size. One cut by a small host does not: a 540 wide sheet shown at 500
        // grows back when the host does.
        if (size != m_containerSize.boundedTo(rect().size())) {
            m_containerSize = size;
            layoutContents();
        } else if (m_view && m_view->parentWidget() == m_container) {
            m_view->setGeometry(m_container->rect());
        }
    }
    return false;
}
