#pragma once

#include "platform/ui/TextView.h"

#include <QPointF>
#include <QString>
#include <QStringList>

// Text of one font and colour: aligned left, centred or right (always centred vertically), in at
// most numberOfLines lines (0: as many as it needs) wrapped at word boundaries, the last line cut
// with an ellipsis; optionally a shadow drawn at an offset beneath it.
class Label : public TextView {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // Colour, alignment (the text is centred vertically) and lines are the text view's; one
    // line unless set.

    // Invalid: no shadow.
    void setShadowColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowOffset(const QPointF& offset);
    QPointF shadowOffset() const { return m_shadowOffset; }

    // The size the text needs within the given width (no limit when 0 or less).
    QSize sizeThatFits(int width) const;
    // The lines as drawn in the current width.
    QStringList displayedLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesForWidth(qreal width) const;

    QString m_text;
    QColor m_shadowColor;
    QPointF m_shadowOffset{0, -1};
};
