#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class ViewController;
class QWidget;

// Modal presentations and dismissals of the whole application, one transition at a time. A
// request that cannot run yet (a transition runs, its presenter is not on screen or presents
// already, an earlier request of the same hierarchy waits) stays queued in order; requests whose
// controllers are gone are dropped. It also holds each host's input for its topmost layer.
class PresentationQueue : public QObject {
public:
    using Completion = std::function<void()>;

    static PresentationQueue& instance();

    void present(ViewController* source, ViewController* controller, bool animated,
                 Completion completion);
    void dismiss(ViewController* source, bool animated, Completion completion);
    // A presented controller is being deleted without a dismissal: what it covered shows again.
    void presentedControllerGone(ViewController* controller);
    // Runs the requests that can run now.
    void process();
    bool isTransitionRunning() const { return m_transitioning; }

    // The controllers that show in a presentation context: itself and, while it is a form sheet,
    // what it was presented over, down to a full-screen presentation or the window's root.
    static QList<ViewController*> visibleStack(ViewController* context);
    // What shows in a window whose root is given: the visible stack of its topmost presentation.
    static QList<ViewController*> shownControllers(ViewController* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Request {
        bool present;
        QPointer<ViewController> source;
        QPointer<ViewController> controller;
        bool animated;
        Completion completion;
    };

    PresentationQueue() = default;
    bool isReady(const Request& request, const QList<ViewController*>& waitingContexts) const;
    void run(Request request);
    void performPresent(ViewController* source, ViewController* controller, bool animated,
                        Completion completion);
    void performDismiss(ViewController* dismissed, bool animated, Completion completion);
    void finishTransition(const Completion& completion);
    void watchInput();

    std::deque<Request> m_requests;
    bool m_transitioning = false;
    bool m_processing = false;
    bool m_watching = false;
};
