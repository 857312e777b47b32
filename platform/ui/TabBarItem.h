#pragma once

#include "platform/ui/TextAttributes.h"

#include <QObject>
#include <QPixmap>
#include <QString>

// A tab of a tab bar: a title with a picture for the normal and the selected state. Pictures
// are drawn as they are (no tint); a null picture draws nothing.
class TabBarItem : public QObject {
    Q_OBJECT
public:
    enum class State { Normal, Selected };

    explicit TabBarItem(const QString& title = {}, QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    // Null until set: the selected tab then shows the normal picture.
    QPixmap selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QPixmap& image);
    void setFinishedSelectedImage(const QPixmap& selected, const QPixmap& unselected);
    QPixmap imageForState(State state) const;

    // The item's own attributes come before the appearance's.
    TextAttributes titleTextAttributes(State state) const;
    void setTitleTextAttributes(const TextAttributes& attributes, State state);

signals:
    void changed();

private:
    QString m_title;
    QPixmap m_image;
    QPixmap m_selectedImage;
    TextAttributes m_normalAttributes;
    TextAttributes m_selectedAttributes;
};
