#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QMargins>
#include <QPixmap>
#include <QString>

// The states a button draws itself in. Highlighted is while it is pressed.
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
Q_DECLARE_FLAGS(ControlStates, ControlState)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlStates)

// A button with a title, a title colour, an image and a background image per state. A state
// without a value of its own uses the value for the state without highlight, then the normal one;
// a highlighted or disabled button without an image of its own draws the normal one faded. The
// image stands left of the title, both centred; the background image is stretched to the bounds.
// Mouse, touch, Space and Return tap it; it takes keyboard focus (a ring in the palette's
// highlight colour) and its accessible name follows the title unless one is set.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    void setTitle(const QString& title, ControlStates state = ControlState::Normal);
    QString title(ControlStates state = ControlState::Normal) const;
    void setTitleColor(const QColor& color, ControlStates state = ControlState::Normal);
    QColor titleColor(ControlStates state = ControlState::Normal) const;
    void setImage(const QPixmap& image, ControlStates state = ControlState::Normal);
    QPixmap image(ControlStates state = ControlState::Normal) const;
    void setBackgroundImage(const QPixmap& image, ControlStates state = ControlState::Normal);
    QPixmap backgroundImage(ControlStates state = ControlState::Normal) const;
    // The title's font is the widget's font (setFont).

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return isDown(); }
    ControlStates state() const;

    // What the button draws now.
    QString currentTitle() const;
    QColor currentTitleColor() const;
    QPixmap currentImage() const;
    QPixmap currentBackgroundImage() const;

    // Where the content sits: Qt::AlignLeft, AlignHCenter (default) or AlignRight.
    void setContentHorizontalAlignment(Qt::Alignment alignment);
    void setContentEdgeInsets(const QMargins& insets);

    QSize sizeHint() const override;

signals:
    // Runs when a tap ends on the button (and for Space or Return while it has the focus).
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int titleWidthFor(const QString& title) const;
    template <typename T> T valueFor(const QHash<int, T>& values, ControlStates state) const;
    void changed();

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QPixmap> m_images;
    QHash<int, QPixmap> m_backgrounds;
    bool m_selected = false;
    Qt::Alignment m_contentAlignment = Qt::AlignHCenter;
    QMargins m_insets;
    QString m_autoAccessibleName;
    bool m_keyboardFocus = false;
};
