/*
 * Keeps a tab's title, pictures and title attributes for the normal and the selected state, and
 * emits changed() once a new value is stored, so that a listener can read it back at once. Only an
 * unchanged title is kept quiet; setting the same picture or attributes again still emits.
 */
#include "platform/ui/TabBarItem.h"

TabBarItem::TabBarItem(const QString& title, QObject* parent)
    : QObject(parent)
    , m_title(title) {}

void TabBarItem::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void TabBarItem::setImage(const QPixmap& image) {
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const QPixmap& image) {
    m_selectedImage = image;
    emit changed();
}

// Both pictures are stored before the one signal, so no listener sees the new selected picture
// beside the old normal one.
void TabBarItem::setFinishedSelectedImage(const QPixmap& selected, const QPixmap& unselected) {
    m_selectedImage = selected;
    m_image = unselected;
    emit changed();
}

QPixmap TabBarItem::imageForState(State state) const {
    if (state == State::Selected && !m_selectedImage.isNull())
        return m_selectedImage;
    return m_image;
}

TextAttributes TabBarItem::titleTextAttributes(State state) const {
    return state == State::Selected ? m_selectedAttributes : m_normalAttributes;
}

void TabBarItem::setTitleTextAttributes(const TextAttributes& attributes, State state) {
    (state == State::Selected ? m_selectedAttributes : m_normalAttributes) = attributes;
    emit changed();
}
