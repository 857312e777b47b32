#pragma once

#include "platform/ui/InterfaceOrientation.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class ViewController;

// The application's one window: a thin status strip (with the network-activity indicator) above
// the content of the root screen. Presentations cover the content; alerts cover everything.
// Showing and hiding the window makes what it shows appear and disappear; a resize that changes
// its aspect is a rotation.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The window takes ownership; a previous content widget is deleted.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

    // The window takes ownership of the controller and shows its view; a previous root goes.
    void setRootViewController(ViewController* controller);
    ViewController* rootViewController() const;
    // Where presentations put their layers.
    QWidget* presentationArea() const { return m_contentArea; }
    InterfaceOrientation interfaceOrientation() const { return m_orientation; }

    bool isActivityIndicatorShown() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateActivityIndicator();
    void sendAppearance(bool appearing);
    void placeParts();

    QWidget* m_strip;
    QLabel* m_activity;
    QWidget* m_contentArea;
    QPointer<QWidget> m_content;
    QPointer<ViewController> m_root;
    InterfaceOrientation m_orientation;
};
