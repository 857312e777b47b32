/*
 * Holds the one look that tab bars fall back to. Setters store the value first and then emit
 * changed(), because the bars listening read the values back while they handle the signal.
 */
#include "platform/ui/TabBarAppearance.h"

TabBarAppearance& TabBarAppearance::shared() {
    // Made at the first call and kept until the program ends.
    static TabBarAppearance appearance;
    return appearance;
}

void TabBarAppearance::setBackgroundImage(const QPixmap& image) {
    m_backgroundImage = image;
    emit changed();
}

void TabBarAppearance::setSelectionIndicatorImage(const QPixmap& image) {
    m_selectionIndicatorImage = image;
    emit changed();
}

TextAttributes TabBarAppearance::titleTextAttributes(TabBarItem::State state) const {
    return state == TabBarItem::State::Selected ? m_selectedAttributes : m_normalAttributes;
}

void TabBarAppearance::setTitleTextAttributes(const TextAttributes& attributes,
                                              TabBarItem::State state) {
    (state == TabBarItem::State::Selected ? m_selectedAttributes : m_normalAttributes) = attributes;
    emit changed();
}

void TabBarAppearance::reset() {
    m_backgroundImage = QPixmap();
    m_selectionIndicatorImage = QPixmap();
    m_normalAttributes = {};
    m_selectedAttributes = {};
    // Sent once after all four values are cleared, so no listener sees a half-reset look.
    emit changed();
}
