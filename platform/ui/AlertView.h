#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

// A short message with buttons, drawn inside the application window above everything in it and
// taking all of that window's input until a button is tapped. show() returns at once; the answer
// comes through the dismiss handlers. A shown alert keeps itself alive until it is dismissed.
//
// Buttons are numbered from 0: the cancel button first (when it has a title), then the others in
// order. Use from the main thread only.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    using DismissHandler = std::function<void(AlertView& alertView, int buttonIndex)>;

    // A null or empty title or message is left out.
    static std::shared_ptr<AlertView> alertViewWithTitle(const QString& title,
                                                         const QString& message,
                                                         const QString& cancelButtonTitle,
                                                         const QStringList& otherButtonTitles = {});
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    const QString& title() const { return m_title; }
    const QString& message() const { return m_message; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    int firstOtherButtonIndex() const;

    // Will-dismiss runs while the alert is still visible, did-dismiss once it is gone.
    void setWillDismissHandler(DismissHandler handler) { m_willDismiss = std::move(handler); }
    void setDidDismissHandler(DismissHandler handler) { m_didDismiss = std::move(handler); }

    // Showing a visible alert again does nothing.
    void show();
    bool isVisible() const { return m_visible; }
    // What a tap on the button does. Does nothing when the alert is not visible.
    void dismissWithClickedButtonIndex(int buttonIndex);

    // While visible: the alert's own widget and its buttons (for screenshots and taps).
    QWidget* view() const;
    QAbstractButton* buttonAtIndex(int index) const;

    // Where alerts are drawn: the window set here, else the application's window, else the active
    // window, else the first visible top-level widget. With none of them the alert is a window of
    // its own, modal for the application.
    static void setHostWindow(QWidget* window);
    static QWidget* hostWindow();

private:
    AlertView(QString title, QString message, const QString& cancelButtonTitle,
              const QStringList& otherButtonTitles);
    void buildView(QWidget* host);
    void forgetView();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    int m_cancelButtonIndex = -1;
    DismissHandler m_willDismiss;
    DismissHandler m_didDismiss;
    bool m_visible = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_view;
    QList<QPointer<QAbstractButton>> m_buttons;

    friend class AlertViewStack;
};
