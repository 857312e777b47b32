/*
 * Runs presentations and dismissals one at a time, in request order where their contexts allow it.
 * present and dismiss only queue a request; process picks the first that is ready, and
 * performPresent or performDismiss links or unlinks the controllers, sends the appearance calls
 * and animates the layer. The end of the animation reaches finishTransition, which calls the
 * completion and starts process again. From the first presentation on, an application-wide event
 * filter keeps input and focus in the newest layer of each host.
 */
#include "platform/ui/PresentationQueue.h"

#include "platform/ui/Animation.h"
#include "platform/ui/InputEvents.h"
#include "platform/ui/PointerLists.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPresentation, "qvr.ui.presentation")

namespace {

using ControllerList = QList<QPointer<ViewController>>;

// A Window names the area to cover; in any other top-level widget the layer covers the whole of
// it.
QWidget* hostFor(ViewController* context) {
    QWidget* top = context->view()->window();
    if (auto* window = qobject_cast<Window*>(top))
        return window->presentationArea();
    return top;
}

bool isAncestorOrSelf(const ViewController* candidate, const ViewController* of) {
    for (const ViewController* at = of; at; at = at->parentViewController()) {
        if (at == candidate)
            return true;
    }
    return false;
}

} // namespace

PresentationQueue& PresentationQueue::instance() {
    static PresentationQueue queue;
    return queue;
}

// Collects what can be seen from the context downwards, topmost first. A form sheet leaves its
// presenter in view, so the walk goes on through sheets and ends after the first controller that
// is full screen or has no layer. Sheet B on sheet A on a root gives B, A, root.
QList<ViewController*> PresentationQueue::visibleStack(ViewController* context) {
    QList<ViewController*> stack;
    for (ViewController* at = context; at;) {
        stack.append(at);
        const PresentationLayer* layer = at->m_presentationLayer;
        if (!layer || layer->style() != ModalPresentationStyle::FormSheet)
            break;
        at = at->m_presenting;
    }
    return stack;
}

QList<ViewController*> PresentationQueue::shownControllers(ViewController* root) {
    ViewController* top = root;
    while (top && top->m_presented)
        top = top->m_presented;
    return top ? visibleStack(top) : QList<ViewController*>();
}

void PresentationQueue::present(ViewController* source, ViewController* controller, bool animated,
                                Completion completion) {
    // A controller cannot be presented from itself or from a controller it contains, since it
    // would then cover its own source.
    if (!source || !controller || isAncestorOrSelf(controller, source)) {
        qCWarning(lcPresentation) << "cannot present" << controller << "from" << source;
        return;
    }
    if (controller->m_presenting || controller->parentViewController()) {
        qCWarning(lcPresentation) << controller << "is presented already or has a container";
        return;
    }
    // A controller that has a parent already stays with that parent: the flag remains unset and
    // dismissal does not delete it.
    if (!controller->parent()) {
        // Owned from the request on, so a request that never runs leaves nothing behind.
        controller->setParent(source->presentationContext());
        controller->m_ownedByPresentation = true;
    }
    m_requests.push_back({true, source, controller, animated, std::move(completion)});
    process();
}

void PresentationQueue::dismiss(ViewController* source, bool animated, Completion completion) {
    if (!source)
        return;
    m_requests.push_back({false, source, nullptr, animated, std::move(completion)});
    process();
}

// Ends a presentation without animation when its controller goes away. The controller must still
// have its presenter. If it hid what lies below, those screens get their appearance calls here;
// under a form sheet they had stayed visible and get none.
void PresentationQueue::presentedControllerGone(ViewController* controller) {
    ViewController* presenter = controller->m_presenting;
    PresentationLayer* layer = controller->m_presentationLayer;
    const bool covered = !layer || layer->style() == ModalPresentationStyle::FullScreen;
    if (layer) {
        layer->retire();
        layer->deleteLater();
    }
    if (presenter->m_presented == controller)
        presenter->m_presented = nullptr;
    controller->m_presenting = nullptr;
    if (!covered)
        return;
    const QList<ViewController*> uncovered = visibleStack(presenter);
    for (ViewController* below : uncovered)
        below->beginAppearanceTransition(true, false);
    for (ViewController* below : uncovered)
        below->endAppearanceTransition();
}

void PresentationQueue::process() {
    // Appearance calls and completions may queue requests while the loop below runs. They return
    // here, and the running loop picks their requests up.
    if (m_processing)
        return;
    m_processing = true;
    while (!m_transitioning) {
        // A request may outlive its controllers, and one without its source or its controller can
        // no longer run.
        std::erase_if(m_requests, [](const Request& request) {
            return !request.source || (request.present && !request.controller);
        });
        QList<ViewController*> waiting;
        auto ready = m_requests.end();
        // With A presented, a queued presentation of B from the same context is not ready, but a
        // dismissal behind it is. The dismissal runs first, and B follows once A has gone.
        for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
            if (isReady(*it, waiting)) {
                ready = it;
                break;
            }
            // A presentation waiting for what its context presents to go must not hold up the
            // dismissal that ends it; any other wait keeps the context's later requests behind.
            ViewController* context = it->source->presentationContext();
            if (!it->present || !context->m_presented)
                waiting.append(context);
        }
        if (ready == m_requests.end())
            break;
        // Taken out of the list before it runs, because running it may append requests and so
        // invalidate the iterator.
        Request request = std::move(*ready);
        m_requests.erase(ready);
        run(std::move(request));
    }
    m_processing = false;
}

bool PresentationQueue::isReady(const Request& request,
                                const QList<ViewController*>& waitingContexts) const {
    const ViewController* context = request.source->presentationContext();
    if (waitingContexts.contains(context))
        return false;
    if (!request.present)
        return true;
    // A presentation waits until its source is on screen and its context presents nothing else. A
    // dismissal waits only behind earlier requests of its context.
    return request.source->isOnScreen() && !context->m_presented;
}

void PresentationQueue::run(Request request) {
    ViewController* source = request.source;
    if (request.present) {
        performPresent(source, request.controller, request.animated, std::move(request.completion));
        return;
    }
    ViewController* context = source->presentationContext();
    // What the context presents goes first, and only without that does the context itself go.
    // Asked from sheet A with B on top, this dismisses B and leaves A; asked again, it dismisses
    // A. With neither there is nothing to dismiss.
    ViewController* dismissed = context->m_presented    ? context->m_presented.data()
                                : context->m_presenting ? context
                                                        : nullptr;
    if (dismissed)
        performDismiss(dismissed, request.animated, std::move(request.completion));
}

void PresentationQueue::performPresent(ViewController* source, ViewController* controller,
                                       bool animated, Completion completion) {
    // Checked again because the state may have changed in the queue, for instance when the same
    // controller was requested twice before the first request ran.
    if (controller->m_presenting || controller->parentViewController())
        return;
    ViewController* context = source->presentationContext();
    QWidget* host = hostFor(context);
    const bool fullScreen =
        controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen;
    // Only a full-screen layer hides what is below, so under a form sheet no screen is told that
    // it disappears.
    const ControllerList covered =
        fullScreen ? guardedPointers(visibleStack(context)) : ControllerList();

    context->m_presented = controller;
    controller->m_presenting = context;
    watchInput();
    auto* layer = new PresentationLayer(host, controller);
    controller->m_presentationLayer = layer;
    // Recorded before focusInside moves the focus at the end of the transition; performDismiss
    // gives it back.
    layer->setPreviousFocus(host->window()->focusWidget());
    // A controller that goes while presented takes its layer along.
    connect(controller, &QObject::destroyed, layer, &QObject::deleteLater);
    // A new layer starts at progress 1, so without this it would be shown in its final place
    // before the animation began.
    layer->setProgress(animated ? 0.0 : 1.0);
    layer->show();
    layer->raise();

    for (ViewController* below : covered)
        below->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    // Set before animate, because the end of the animation clears it. Set afterwards, an end
    // reached within that call would leave the queue blocked.
    m_transitioning = true;
    // The layer or the controller may be deleted during the animation, so the callbacks hold
    // guarded pointers and test them at each use.
    const QPointer<PresentationLayer> guardedLayer = layer;
    const QPointer<ViewController> presented = controller;
    Animation::animate(
        nullptr, animated ? layer->transitionDuration() : 0.0,
        [guardedLayer](double progress) {
            if (guardedLayer)
                guardedLayer->setProgress(progress);
        },
        [this, covered, presented, guardedLayer, completion = std::move(completion)] {
            for (ViewController* below : covered) {
                if (below)
                    below->endAppearanceTransition();
            }
            if (presented)
                presented->endAppearanceTransition();
            if (guardedLayer)
                guardedLayer->focusInside();
            finishTransition(completion);
        });
}

void PresentationQueue::performDismiss(ViewController* dismissed, bool animated,
                                       Completion completion) {
    // The dismissed controller and everything presented above it leave together, lowest first in
    // the list.
    ControllerList chain;
    bool coversPresenter = false;
    for (ViewController* at = dismissed; at; at = at->m_presented) {
        chain.append(at);
        const PresentationLayer* layer = at->m_presentationLayer;
        // One full-screen layer anywhere in the chain means the presenter was hidden. With sheet A
        // on a root and full-screen B on A, dismissing A has to make the root appear again,
        // although A alone never hid it.
        coversPresenter =
            coversPresenter || !layer || layer->style() == ModalPresentationStyle::FullScreen;
    }
    const QPointer<ViewController> presenter = dismissed->m_presenting.data();
    const ControllerList uncovered =
        coversPresenter && presenter ? guardedPointers(visibleStack(presenter)) : ControllerList();
    // The lowest layer knows what had the focus before any of the chain came up.
    const QPointer<QWidget> focus =
        dismissed->m_presentationLayer ? dismissed->m_presentationLayer->previousFocus() : nullptr;

    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->beginAppearanceTransition(false, animated);
    for (ViewController* below : uncovered)
        below->beginAppearanceTransition(true, animated);

    // Only the top layer is animated. Those between it and the presenter are hidden at once, so it
    // uncovers the presenter directly and not a sheet that is leaving too.
    const QPointer<PresentationLayer> topLayer = chain.last()->m_presentationLayer.data();
    for (ViewController* at : chain) {
        if (at->m_presentationLayer && at->m_presentationLayer != topLayer)
            at->m_presentationLayer->hide();
    }

    if (topLayer)
        topLayer->setLeaving();
    m_transitioning = true;
    Animation::animate(
        nullptr, animated && topLayer ? topLayer->transitionDuration() : 0.0,
        [topLayer](double progress) {
            if (topLayer)
                topLayer->setProgress(1.0 - progress);
        },
        [this, chain, presenter, uncovered, focus, completion = std::move(completion)] {
            // All links are cut and the layers retired before the ending calls below, so code run
            // from those calls no longer finds the chain presented.
            if (presenter && chain.first() && presenter->m_presented == chain.first())
                presenter->m_presented = nullptr;
            for (ViewController* at : chain) {
                if (!at)
                    continue;
                at->m_presenting = nullptr;
                at->m_presented = nullptr;
                if (PresentationLayer* layer = at->m_presentationLayer) {
                    layer->retire();
                    layer->deleteLater();
                }
                at->m_presentationLayer = nullptr;
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (*it)
                    (*it)->endAppearanceTransition();
            }
            for (ViewController* below : uncovered) {
                if (below)
                    below->endAppearanceTransition();
            }
            // This has to follow retire: while a layer is still active, eventFilter answers focus
            // outside it by calling the focus back in.
            if (focus)
                focus->setFocus(Qt::OtherFocusReason);
            for (ViewController* at : chain) {
                if (at && at->m_ownedByPresentation) {
                    at->m_ownedByPresentation = false;
                    // Deleted from the event loop and not here, so the completion called next can
                    // still use the controller.
                    at->deleteLater();
                }
            }
            finishTransition(completion);
        });
}

void PresentationQueue::finishTransition(const Completion& completion) {
    // Cleared before the completion runs, so that a request made there is not held up by the
    // transition that has just ended. The call to process afterwards serves the requests that were
    // already waiting.
    m_transitioning = false;
    if (completion)
        completion();
    process();
}

void PresentationQueue::watchInput() {
    // One filter serves all layers, so it is installed once. Without an application object nothing
    // is marked, and the next presentation tries again.
    if (m_watching || !qApp)
        return;
    m_watching = true;
    qApp->installEventFilter(this);
}

bool PresentationQueue::eventFilter(QObject* watched, QEvent* event) {
    const bool focus = event->type() == QEvent::FocusIn;
    if (!focus && !isInputEvent(event->type()))
        return false;
    const QList<PresentationLayer*> layers = PresentationLayer::activeLayers();
    if (layers.isEmpty() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Going from the newest layer down, the first one whose host contains the widget decides. With
    // sheets A and B on one host, a press in A meets B first, lies outside it and is swallowed.
    // Layers in other windows are skipped and block nothing here.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        PresentationLayer* layer = *it;
        const QWidget* host = layer->parentWidget();
        if (!host || (host != widget && !host->isAncestorOf(widget)))
            continue;
        if (layer == widget || layer->isAncestorOf(widget))
            return false;
        if (focus) {
            // Focus cannot be refused once the event is on its way, so it is let through and moved
            // back from the event loop, after the change is complete. Qt drops the queued call if
            // the layer is deleted first.
            QMetaObject::invokeMethod(layer, &PresentationLayer::focusInside, Qt::QueuedConnection);
            return false;
        }
        return true;
    }
    return false;
}
