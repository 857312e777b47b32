#pragma once

#include "platform/ui/InterfaceOrientation.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class ViewController;

// The application's one window: a thin status strip (with the network-activity indicator) above
// the content of the root screen. Presentations cover the content; alerts cover everything.
// Showing and hiding the window makes what it shows appear and disappear; a resize that changes
// its aspect is a rotation. Minimised or hidden, the application is in the background (it posts
// UIApplicationDidEnterBackgroundNotification), and it comes back to the foreground with the
// window.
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

    // Without the status strip the content takes the whole window (a player's full screen).
    void setStatusBarHidden(bool hidden);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    bool isInBackground() const { return m_inBackground; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateActivityIndicator();
    void sendAppearance(bool appearing);
    void placeParts();
    void setInBackground(bool background);

    QWidget* m_strip;
    QLabel* m_activity;
    QWidget* m_contentArea;
    QPointer<QWidget> m_content;
    QPointer<ViewController> m_root;
    InterfaceOrientation m_orientation;
    bool m_statusBarHidden = false;
    bool m_inBackground = false;
};
