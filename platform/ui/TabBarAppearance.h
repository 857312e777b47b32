#pragma once

#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextAttributes.h"

#include <QObject>
#include <QPixmap>

// The look every tab bar and tab of the application takes unless it sets its own; a change
// shows on the bars that exist and on those made later.
class TabBarAppearance : public QObject {
    Q_OBJECT
public:
    static TabBarAppearance& shared();

    QPixmap backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QPixmap& image);
    // Drawn behind the selected tab; none by default.
    QPixmap selectionIndicatorImage() const { return m_selectionIndicatorImage; }
    void setSelectionIndicatorImage(const QPixmap& image);
    TextAttributes titleTextAttributes(TabBarItem::State state) const;
    void setTitleTextAttributes(const TextAttributes& attributes, TabBarItem::State state);

    // Back to the platform's look (tests).
    void reset();

signals:
    void changed();

private:
    TabBarAppearance() = default;

    QPixmap m_backgroundImage;
    QPixmap m_selectionIndicatorImage;
    TextAttributes m_normalAttributes;
    TextAttributes m_selectedAttributes;
};
