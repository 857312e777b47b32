#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;
class QPainterPath;

// A plain view: a background colour and/or a tiled pattern picture, rounded corners, and alpha.
// The static helpers give any widget a background or an alpha (a View keeps them itself; other
// widgets get them through their palette and an opacity effect). Hidden is QWidget's own
// setHidden/isHidden, which like a view's flag does not depend on the parent.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    // Invalid or transparent: none.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // Tiled from the view's top left, over the colour. A null picture removes it.
    void setBackgroundPattern(const QPixmap& pattern);
    QPixmap backgroundPattern() const { return m_pattern; }

    // Rounds the background; with clipsToBounds the view's own content is rounded too. Child
    // widgets are clipped to the rectangle only.
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return m_clipsToBounds; }

    void setAlpha(qreal alpha) { setAlpha(this, alpha); }
    qreal alpha() const { return alpha(this); }

    // 0 is transparent, 1 opaque (and costs nothing); values outside are clamped. Children fade
    // with their parent.
    static void setAlpha(QWidget* widget, qreal alpha);
    static qreal alpha(const QWidget* widget);
    static void setBackgroundColor(QWidget* widget, const QColor& color);
    static void setBackgroundPattern(QWidget* widget, const QPixmap& pattern);
    // A View rounds its own background; another widget paints its palette's window brush as a
    // rounded rectangle instead of filling its rectangle. 0 gives the plain fill back.
    static void setCornerRadius(QWidget* widget, qreal radius);
    // The colour of focus rings and highlights in the widget and the children that set none.
    static void setTintColor(QWidget* widget, const QColor& color);
    static qreal cornerRadius(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The background, then the clip for the view's content when it clips to bounds.
    void paintBackground(QPainter& painter) const;
    QPainterPath boundsPath() const;

private:
    QColor m_backgroundColor;
    QPixmap m_pattern;
    qreal m_cornerRadius = 0;
    bool m_clipsToBounds = false;
};
