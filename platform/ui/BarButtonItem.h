#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A button of a navigation bar: a title, an image, or a view of its own. The bar makes the
// button; a tap (mouse, touch or keyboard) runs the action and emits triggered.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit BarButtonItem(const QString& title, Action action = {}, QObject* parent = nullptr);
    explicit BarButtonItem(const QPixmap& image, Action action = {}, QObject* parent = nullptr);
    // The item owns the view.
    explicit BarButtonItem(QWidget* customView, QObject* parent = nullptr);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    QWidget* customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setAction(Action action) { m_action = std::move(action); }

    // What a tap does.
    void trigger();

signals:
    void changed();
    void triggered();

private:
    QString m_title;
    QPixmap m_image;
    QPointer<QWidget> m_customView;
    bool m_enabled = true;
    Action m_action;
};
