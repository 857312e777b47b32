#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class QInputDevice;

// Widgets that hold their window's touch: while a press on such a widget (or inside it) is held,
// no other widget of the same window receives presses or touches. A press or touch that begins
// elsewhere meanwhile is dropped, with the rest of its sequence, until it ends. Other windows are
// not affected. One filter on the application does the work; it is installed on first use.
class ExclusiveTouch : public QObject {
    Q_OBJECT
public:
    static void setExclusiveTouch(QWidget* widget, bool exclusive = true);
    static bool isExclusiveTouch(const QWidget* widget);
    // Every direct child widget of the view as it has them now.
    static void setExclusiveTouchForSubviews(QWidget* view, bool exclusive = true);
    // The exclusive widget whose press holds the widget's window now, or null.
    static QWidget* holderIn(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Dropped {
        QPointer<QWidget> widget;
        const QInputDevice* device = nullptr;
        // Its device is up again; only the widget's own end of the sequence is still to come.
        bool ending = false;
    };
    // One window's pointers, as the window itself receives their events (before any widget,
    // and before any filter that keeps events from the widgets).
    struct WindowState {
        QPointer<QWindow> window;
        QPointer<QWidget> holder;
        const QInputDevice* holderDevice = nullptr;
        // When the press that made the hold happened: it still goes on to the holder's parents.
        quint64 holdTimestamp = 0;
        QList<Dropped> dropped;
    };

    ExclusiveTouch() = default;
    static ExclusiveTouch* instance();
    WindowState* stateOf(const QWindow* window, bool create);
    void windowEvent(const QWindow* window, QEvent* event);
    bool widgetEvent(QWidget* widget, QEvent* event);

    QList<WindowState> m_windows;
};
