#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QWidget>

// What a presentation puts over its host: for a full-screen presentation an opaque container
// covering the host, for a form sheet a dimmed backdrop with the container centred at the
// controller's preferred content size. The controller's view fills the container (the view's
// parent), so a screen that resizes its container gets it centred anew. The topmost layer of a
// host takes all of that host's input (PresentationQueue holds it) and keeps Tab inside itself;
// Escape asks the controller's performEscape.
class PresentationLayer : public QWidget {
    Q_OBJECT
public:
    // The default size of a form sheet whose controller gives none.
    static constexpr QSize defaultFormSheetSize{540, 620};

    PresentationLayer(QWidget* host, ViewController* controller);
    ~PresentationLayer() override;

    ViewController* controller() const { return m_controller; }
    ModalPresentationStyle style() const { return m_style; }
    QWidget* container() const { return m_container; }

    // 0 out of sight, 1 fully shown, as the transition style draws it.
    void setProgress(double progress);
    // On its way out: a fade from here on draws the layer as it is now, not its live contents,
    // so a frame costs the screen uncovered below and one picture.
    void setLeaving() { m_leaving = true; }
    double transitionDuration() const;

    void setPreviousFocus(QWidget* widget) { m_previousFocus = widget; }
    QWidget* previousFocus() const { return m_previousFocus; }
    void focusInside();
    // Stops taking input and hands the view back to its controller (without a parent).
    void retire();

    // Live layers that take input, oldest first.
    static QList<PresentationLayer*> activeLayers();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContents();
    void fade(double opacity);
    QSize formSheetSize() const;

    QPointer<ViewController> m_controller;
    ModalPresentationStyle m_style;
    ModalTransitionStyle m_transition;
    QWidget* m_container;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_previousFocus;
    QSize m_containerSize;
    double m_progress = 1.0;
    bool m_active = true;
    bool m_leaving = false;
};
