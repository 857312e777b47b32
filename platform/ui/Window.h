#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The application's one window: a thin status strip (with the network-activity indicator) above
// the content of the root screen.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);

    // The window takes ownership; a previous content widget is deleted.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

    bool isActivityIndicatorShown() const;

private:
    void updateActivityIndicator();

    QVBoxLayout* m_layout;
    QLabel* m_activity;
    QWidget* m_contentArea;
    QPointer<QWidget> m_content;
};
